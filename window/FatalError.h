#pragma once

#include <string>

namespace brindova {

// Where an error that abandoned a handler goes. It must end the program.
class FatalErrorReport {
public:
    virtual ~FatalErrorReport() = default;
    virtual void report(const std::string& fault) = 0;
};

// Tells the player which fault stopped the game, in a message box, then ends the program with
// a failure status: at once if the event loop runs, else when `happened()` is looked at.
class FatalErrorMessage : public FatalErrorReport {
public:
    void report(const std::string& fault) override;
    bool happened() const { return m_happened; }

private:
    bool m_happened = false;
};

} // namespace brindova
