/*
 * Runs a trace script one line at a time. Each line is read into a command and carried out on the
 * simulated game. The trace writer records the results and also serves as the game's observer.
 * Every path that writes output flushes before returning, so the output is complete after each
 * line. Blank and comment lines write nothing.
 */
#include "sim/TraceSession.h"

#include "sim/ScriptReader.h"
#include "sim/VirtualTimers.h"

#include <exception>
#include <string>

namespace brindova {

// The writer reads the time from the game through a lambda, which runs only when a line is
// written.
TraceSession::TraceSession(std::ostream& out, ResultCoderFactory& resultCoders)
    : m_writer(out, [this] { return m_game.now(); })
    , m_game(resultCoders, &m_writer)
{
}

TraceSession::Outcome TraceSession::handleLine(std::string_view line)
{
    // Counted before parsing, so blank and comment lines count too and the first line is 1.
    ++m_lineNumber;
    std::optional<ScriptCommand> command;
    try {
        command = readScriptLine(line);
    } catch (const ScriptError& error) {
        return badInput(error.what());
    }
    if (!command)
        return Outcome::Continue;
    return handle(*command);
}

TraceSession::Outcome TraceSession::badInput(const std::string& message)
{
    m_writer.writeError("line " + std::to_string(m_lineNumber) + ": " + message);
    m_writer.flush();
    return Outcome::BadInput;
}

TraceSession::Outcome TraceSession::handle(const ScriptCommand& command)
{
    Outcome outcome = Outcome::Continue;
    try {
        if (command.kind == ScriptCommand::Kind::State)
            m_writer.writeState(m_game.state(), m_game.window());
        else if (!m_game.execute(command))
            m_writer.writeIgnored(command);
    } catch (const VirtualClockEnd& error) {
        // A wait the script should not have asked for; the game stays as it was.
        return badInput(error.what());
    } catch (const std::exception& error) {
        // Any other error of the core or a service is written out and ends in Fault, and the
        // output is still flushed below.
        m_writer.writeError(error.what());
        outcome = Outcome::Fault;
    }
    m_writer.flush();
    return outcome;
}

} // namespace brindova
