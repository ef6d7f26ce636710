#pragma once

#include "sim/ScriptCommand.h"
#include "sim/SimulatedGame.h"
#include "sim/TraceWriter.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace brindova {

// Runs a trace script line by line against a simulated game and writes the trace, flushing it
// after every command so that another program can drive the game through pipes.
class TraceSession {
public:
    enum class Outcome {
        Continue,  // the line was handled; more may follow
        BadInput,  // the line was no command, or asked to move the clock past its end: an error was written
        Fault,     // the game failed: an error was written, the game cannot go on
    };

    TraceSession(std::ostream& out, ResultCoderFactory& resultCoders);

    Outcome handleLine(std::string_view line);
    Outcome handle(const ScriptCommand& command);

    const SimulatedGame& game() const { return m_game; }

private:
    Outcome badInput(const std::string& message);

    TraceWriter m_writer;
    SimulatedGame m_game;
    long m_lineNumber = 0;
};

} // namespace brindova
