// Feeds any bytes, line by line, to the trace script reader and plays what it reads: through a
// trace session, as brindova-trace does, and through a simulated game whose invariants are
// checked after every event. Beyond not crashing or hanging: a command the reader accepts reads
// back from its own text to the same command, the game fails only where the script asked the
// result coder to fail, and no invariant of the game breaks.
#include "testsupport/GameInvariants.h"

#include "core/ResultCoder.h"
#include "testsupport/RecordingResultCoders.h"
#include "sim/ScriptReader.h"
#include "sim/SimulatedGame.h"
#include "sim/TraceSession.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace brindova;

[[noreturn]] void broken(const std::string& what)
{
    std::fprintf(stderr, "broken: %s\n", what.c_str());
    std::abort();
}

std::optional<ScriptCommand> readChecked(std::string_view line)
{
    std::optional<ScriptCommand> command;
    try {
        command = readScriptLine(line);
    } catch (const ScriptError& error) {
        if (*error.what() == '\0')
            broken("a refused line is not told why");
        return std::nullopt;
    }
    if (command) {
        const std::string text = command->text();
        if (readScriptLine(text) != command)
            broken("\"" + text + "\" does not read back to the command it was written from");
    }
    return command;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    test::RecordingResultCoders resultCoders;
    std::ostringstream trace;
    TraceSession session(trace, resultCoders);
    GameInvariants invariants;
    SimulatedGame game(resultCoders, &invariants);
    invariants.watch(game);

    bool failureAsked = false;
    bool sessionFailed = false;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);

        const std::optional<ScriptCommand> command = readChecked(line);
        if (!sessionFailed) {
            failureAsked = failureAsked || (command && command->kind == ScriptCommand::Kind::FailMakeCode);
            sessionFailed = session.handleLine(line) == TraceSession::Outcome::Fault;
            if (sessionFailed && !failureAsked)
                broken("the game failed where the script did not ask for it:\n" + trace.str());
        }
        // The game under the invariants never has its coder fail.
        if (command && command->kind != ScriptCommand::Kind::FailMakeCode) {
            game.execute(*command);
            invariants.check(game.state(), game.window());
            if (!invariants.violations().empty())
                broken(invariants.violations().front());
        }
    }
    return 0;
}
