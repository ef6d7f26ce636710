#pragma once

#include <exception>
#include <string>

namespace brindova {

// Where an error that abandoned a handler goes. It must end the program: the program decides how
// (a message box and a failure status for the player's game, a record in the tests).
class FatalErrorReport {
public:
    virtual ~FatalErrorReport() = default;
    // `fault` is the player's text: Russian, with any technical detail in parentheses.
    virtual void report(const std::string& fault) = 0;
};

// The player's text for an error: an ExplainedFault as it stands; any other error named in Russian
// by its kind, its own (English) message following in parentheses.
std::string describedForPlayer(const std::exception& error);

} // namespace brindova
