/*
 * Formats trace output. Each line starts with the virtual time in milliseconds and a space,
 * followed by one item: an event, a recorded operation, a made code, a state snapshot, an ignored
 * command or an error. Lines are built in the reused m_line buffer and written to the stream
 * whole. Flushing is left to the caller. stateJson renders the game state, the window's captions,
 * Text1 and the shown controls as one line of JSON, with keys in insertion order.
 */
#include "sim/TraceWriter.h"

#include "core/GameState.h"
#include "sim/JsonText.h"
#include "sim/RecordingWindow.h"
#include "sim/ScriptCommand.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>

namespace brindova {

TraceWriter::TraceWriter(std::ostream& out, Clock now)
    : m_out(out)
    , m_now(std::move(now))
{
}

void TraceWriter::onEvent(Event event)
{
    writeLine("event " + eventText(event));
}

void TraceWriter::onOperation(const RecordedOperation& operation)
{
    beginLine();
    // Appends straight into m_line instead of building a separate string.
    appendTraceText(m_line, operation);
    endLine();
}

void TraceWriter::onMakeCode(const std::string& text, const std::string& code)
{
    writeLine("makecode " + jsonQuoted(text) + " -> " + jsonQuoted(code));
}

void TraceWriter::writeState(const GameState& state, const RecordingWindow& window)
{
    writeLine("state " + stateJson(state, window));
}

void TraceWriter::writeIgnored(const ScriptCommand& command)
{
    writeLine("ignored " + command.text());
}

void TraceWriter::writeError(std::string_view message)
{
    writeLine("error " + jsonQuoted(message));
}

void TraceWriter::flush()
{
    m_out.flush();
}

void TraceWriter::writeLine(std::string_view item)
{
    beginLine();
    m_line += item;
    endLine();
}

void TraceWriter::beginLine()
{
    // Big enough for any 64-bit integer in decimal: 19 digits and a sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, m_now());
    // assign discards the previous line; at time 1500 the line now holds "1500 ".
    m_line.assign(buffer, result.ptr);
    m_line += ' ';
}

void TraceWriter::endLine()
{
    m_line += '\n';
    // The whole line, including its line feed, goes to the stream in one write.
    m_out.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
}

std::string stateJson(const GameState& state, const RecordingWindow& window)
{
    nlohmann::ordered_json json;
    json["figureCount"] = state.figureCount.value();
    json["roundNo"] = state.roundNo.value();
    json["figures"] = state.figures;
    // Written as the enum's number.
    json["questionType"] = static_cast<int>(state.questionType);
    json["shapeKey"] = state.shapeKey;
    json["colorKey"] = state.colorKey;
    json["questionText"] = state.questionText;
    json["answerStep"] = state.answerStep;
    json["revealFrame"] = state.revealFrame;
    json["hideFrame"] = state.hideFrame;
    nlohmann::ordered_json captions;
    // A fixed label order keeps the captions object identical in layout from one state line to the
    // next.
    for (Label label : {Label::Label1, Label::Label2, Label::Label3, Label::trueans})
        captions[std::string(nameOf(label))] = window.captionOf(label);
    json["captions"] = captions;
    json["text1"] = window.text1();
    json["shown"] = window.shownControls();
    // An indent of -1 keeps the JSON on one line, false leaves non-ASCII UTF-8 unescaped, and
    // replace turns invalid UTF-8 into U+FFFD instead of throwing.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace brindova
