/*
 * Turns a script command back into the words a script writes for it, so commands can be printed in
 * messages and failed expectations.
 */
#include "sim/ScriptCommand.h"

#include "core/Portable.h"

#include <charconv>
#include <ostream>

namespace brindova {

namespace {

std::string shortest(double value)
{
    return shortestFixed(value);
}

} // namespace

std::string ScriptCommand::text() const
{
    switch (kind) {
    case Kind::Event: return eventWords(event);
    case Kind::Wait: return "wait " + std::to_string(milliseconds);
    case Kind::State: return "state";
    // The seconds are printed with shortestFixed, as in reseed trace lines.
    case Kind::Clock: return "clock " + shortest(seconds);
    case Kind::FailMakeCode: return "fail makecode";
    }
    // Reached only for a kind value outside the enumerators.
    return "unknown";
}

std::ostream& operator<<(std::ostream& out, const ScriptCommand& command)
{
    return out << command.text();
}

} // namespace brindova
