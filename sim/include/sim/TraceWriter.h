#pragma once

#include "sim/SimulationObserver.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace brindova {

class RecordingWindow;
struct GameState;
struct ScriptCommand;

// Writes the trace of a simulated game, one line per item: the virtual time in milliseconds,
// a blank, then the item ("event tick Timer2", "caption Label1 \"\"", "reseed 36000.5", ...).
// Texts are JSON string literals in UTF-8.
class TraceWriter : public SimulationObserver {
public:
    using Clock = std::function<std::int64_t()>;

    TraceWriter(std::ostream& out, Clock now);

    void onEvent(Event event) override;
    void onOperation(const RecordedOperation& operation) override;
    void onMakeCode(const std::string& text, const std::string& code) override;

    void writeState(const GameState& state, const RecordingWindow& window);
    void writeIgnored(const ScriptCommand& command);
    void writeError(std::string_view message);
    void flush();

private:
    void writeLine(std::string_view item);
    // The start of a line: the time and a blank.
    void beginLine();
    void endLine();

    std::ostream& m_out;
    Clock m_now;
    // The line being written, kept to spare an allocation per line.
    std::string m_line;
};

// The state as a one-line JSON object: the game state, the captions, the text of Text1 and the
// sorted names of the shown controls.
std::string stateJson(const GameState& state, const RecordingWindow& window);

} // namespace brindova
