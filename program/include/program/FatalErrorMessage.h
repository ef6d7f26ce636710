#pragma once

#include "window/FatalError.h"

#include <string>

namespace brindova {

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
