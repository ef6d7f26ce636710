// The log's JSON text, written by hand rather than through the JSON library, so that the page's
// module, which only writes logs, carries none of the library's code.
#include "replay/GameLogJson.h"

#include "LogFormat.h"
#include "core/Portable.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace brindova::replay {

namespace {

class Writer {
public:
    std::string take() { return std::move(m_out); }

    Writer& raw(std::string_view text)
    {
        m_out += text;
        return *this;
    }

    // A double in its shortest form that reads back as the same value, alike in both builds; JSON
    // has no infinity, so a value that is not finite is written as null, which the reader refuses.
    Writer& number(double value)
    {
        if (!std::isfinite(value))
            return raw("null");
        m_out += shortestFixed(value);
        return *this;
    }

    Writer& number(std::int64_t value)
    {
        char digits[24];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
        m_out.append(digits, written.ptr);
        return *this;
    }

    // A JSON string; a text that is not UTF-8 (never made by the game) has its other bytes as '?'.
    Writer& quoted(std::string_view text)
    {
        const bool utf8 = isUtf8(text);
        m_out += '"';
        for (char character : text) {
            const auto byte = static_cast<unsigned char>(character);
            if (character == '"' || character == '\\') {
                m_out += '\\';
                m_out += character;
            } else if (byte < 0x20) {
                constexpr std::string_view hex = "0123456789abcdef";
                m_out += "\\u00";
                m_out += hex[byte >> 4];
                m_out += hex[byte & 0xF];
            } else if (byte >= 0x80 && !utf8) {
                m_out += '?';
            } else {
                m_out += character;
            }
        }
        m_out += '"';
        return *this;
    }

private:
    std::string m_out;
};

} // namespace

std::string seedText(std::uint64_t seed)
{
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text(16, '0');
    for (int place = 15; place >= 0; --place) {
        text[static_cast<std::size_t>(place)] = digits[seed & 0xF];
        seed >>= 4;
    }
    return text;
}

std::optional<std::uint64_t> seedFromText(std::string_view text)
{
    if (text.size() != 16)
        return std::nullopt;
    std::uint64_t seed = 0;
    for (char digit : text) {
        int value = 0;
        if (digit >= '0' && digit <= '9')
            value = digit - '0';
        else if (digit >= 'a' && digit <= 'f')
            value = digit - 'a' + 10;
        else if (digit >= 'A' && digit <= 'F')
            value = digit - 'A' + 10;
        else
            return std::nullopt;
        seed = seed << 4 | static_cast<std::uint64_t>(value);
    }
    return seed;
}

namespace {

// The log's events from `from` to `to` as its "events" array holds them, without the brackets
// (and with the comma before the first when it is not the array's first).
void writeEvents(Writer& out, const GameLog& log, std::size_t to, std::size_t from = 0)
{
    for (std::size_t at = from; at < to && at < log.events.size(); ++at) {
        const LoggedEvent& event = log.events[at];
        out.raw(at == 0 ? "[" : ",[").number(event.index).raw(",").quoted(nameRow(event.event.kind).handler).raw(",");
        out.number(std::int64_t{event.event.index}).raw(",").number(event.milliseconds).raw("]");
    }
}

} // namespace

std::string eventsText(const GameLog& log, std::size_t count)
{
    Writer out;
    writeEvents(out, log, count);
    return out.take();
}

std::string eventsTextBetween(const GameLog& log, std::size_t from, std::size_t to)
{
    Writer out;
    writeEvents(out, log, to, from);
    return out.take();
}

std::string gameLogJson(const GameLog& log)
{
    Writer out;
    out.raw("{\"format\":").quoted(logFormatName).raw(",\"version\":").number(std::int64_t{logFormatVersion});
    out.raw(",\"seed\":").quoted(seedText(log.seed));
    out.raw(",\"events\":[");
    writeEvents(out, log, log.events.size());
    out.raw("],\"timeOfDay\":[");
    bool first = true;
    for (const TimeOfDayReading& reading : log.timeOfDay) {
        out.raw(first ? "[" : ",[").number(reading.eventIndex).raw(",").number(reading.milliseconds).raw(",");
        out.number(reading.secondsSinceMidnight).raw("]");
        first = false;
    }
    out.raw("],\"hidden\":[");
    first = true;
    for (const HiddenStretch& stretch : log.hidden) {
        out.raw(first ? "[" : ",[").number(stretch.from).raw(",");
        if (stretch.shownAgain)
            out.number(*stretch.shownAgain);
        else
            out.raw("null");
        out.raw("]");
        first = false;
    }
    out.raw("],\"result\":");
    if (log.result)
        out.raw("{\"text\":").quoted(log.result->text).raw(",\"code\":").quoted(log.result->code).raw("}");
    else
        out.raw("null");
    out.raw("}");
    return out.take();
}

} // namespace brindova::replay
