#pragma once

#include <exception>
#include <string>

namespace brindova {

// Where an error that abandoned a handler goes. It must end the program.
class FatalErrorReport {
public:
    virtual ~FatalErrorReport() = default;
    // `fault` is the player's text: Russian, with any technical detail in parentheses.
    virtual void report(const std::string& fault) = 0;
};

// The player's text for an error: an ExplainedFault as it stands; any other error named in Russian
// by its kind, its own (English) message following in parentheses.
std::string describedForPlayer(const std::exception& error);

// Tells the player which fault stopped the game, in a message box that its button, Return and
// Escape all close, and writes the same on standard error for whoever reads the machine's logs;
// then ends the program with a failure status: at once if the event loop runs, else when
// `happened()` is looked at.
class FatalErrorMessage : public FatalErrorReport {
public:
    void report(const std::string& fault) override;
    bool happened() const { return m_happened; }

private:
    bool m_happened = false;
};

} // namespace brindova
