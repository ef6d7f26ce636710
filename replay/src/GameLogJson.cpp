// The log's reader: the JSON library's event parser (SAX) fills the GameLog as the text is read,
// checking each value's place and kind as it comes, so no document is ever built, a hostile text is
// stopped at its first wrong value, and no limit can be passed by more than one value.
#include "replay/GameLogJson.h"

#include "LogFormat.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

namespace brindova::replay {

namespace {

using nlohmann::json;

// What the value being read belongs to.
enum class Place {
    Top,       // the text itself: the log's object
    Log,       // a member of the log's object
    Events,    // the array of events
    Event,     // one event: [index, name, element, ms]
    Readings,  // the array of times of day
    Reading,   // one time of day: [eventIndex, ms, seconds]
    Hidden,    // the array of hidden stretches
    Stretch,   // one stretch: [from, shownAgain or null]
    Result,    // a member of the result object
};

// The log's members, each to be given once.
enum Member : unsigned {
    // Each member is one bit of m_seen, so a member given twice and a member left out are both
    // found with a mask test; ResultText and ResultCode track the result object's own two members.
    Format = 1,
    Version = 2,
    Seed = 4,
    Events = 8,
    TimeOfDay = 16,
    HiddenStretches = 32,
    ResultMember = 64,
    ResultText = 128,
    ResultCode = 256,
    // Every top-level member must appear; the result's text and code are checked only when the
    // result is an object, so they stay out of this mask.
    AllOfTheLog = Format | Version | Seed | Events | TimeOfDay | HiddenStretches | ResultMember,
};

// Each callback returns false to stop the parse; the stack of places tells where the current value
// sits, m_key holds the last key read, and m_column counts the entries read so far in the current
// row.
class LogReader : public nlohmann::json_sax<json> {
public:
    LogReader(GameLog& log, const LogLimits& limits) : m_log(log), m_limits(limits) {}

    // The fault found, if any: the reason and a line of detail.
    bool failed() const { return m_failed; }
    RefusalReason reason() const { return m_reason; }
    const std::string& detail() const { return m_detail; }

    // After a parse that went through: whatever the log still lacks.
    void finish()
    {
        // A fault already recorded stays the one reported; finish adds none.
        if (m_failed)
            return;
        // A log with every member but "hidden" reaches here with bit 32 missing and is refused as
        // wrong-shape.
        if ((m_seen & AllOfTheLog) != AllOfTheLog)
            fail(RefusalReason::WrongShape, "the log lacks a member");
        else if (m_log.result && (m_seen & (ResultText | ResultCode)) != (ResultText | ResultCode))
            fail(RefusalReason::WrongShape, "the result lacks its text or its code");
    }

    bool null() override
    {
        // "result": null is the only null a member may hold: it marks the member as given, and
        // m_log.result stays empty.
        if (place() == Place::Log && m_key == "result") {
            m_seen |= ResultMember;
            return true;
        }
        // A hidden stretch's second column may be null, for a page not shown again; the column
        // still advances so end_array counts two entries.
        if (place() == Place::Stretch && m_column == 1) {
            ++m_column;
            return true;
        }
        return wrongShape("a null");
    }

    bool boolean(bool) override { return wrongShape("a true or false"); }

    // Whole numbers carry both their double and their exact 64-bit value, so the version, indices
    // and elements are compared exactly.
    bool number_integer(number_integer_t value) override { return number(static_cast<double>(value), value, true); }

    bool number_unsigned(number_unsigned_t value) override
    {
        // Values above the largest int64_t are refused rather than wrapped to a negative index.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return wrongShape("a whole number out of range");
        return number(static_cast<double>(value), static_cast<std::int64_t>(value), true);
    }

    // A number written with a fraction or exponent counts as not whole, so it can fill only time
    // columns: 3.0 as an event's index is refused.
    bool number_float(number_float_t value, const string_t&) override { return number(value, 0, false); }

    bool string(string_t& value) override
    {
        switch (place()) {
        case Place::Log:
            if (m_key == "format") {
                m_seen |= Format;
                // The || turns a wrong format name into wrongShape's false, which stops the parse
                // at once.
                return value == logFormatName || wrongShape("the log's format is not " + std::string(logFormatName));
            }
            if (m_key == "seed") {
                m_seen |= Seed;
                // seedFromText accepts exactly 16 hex digits, in either case.
                const std::optional<std::uint64_t> seed = seedFromText(value);
                if (!seed)
                    return wrongShape("the seed is not 16 hex digits");
                m_log.seed = *seed;
                return true;
            }
            return wrongShape("\"" + m_key + "\" is not a string");
        case Place::Event:
            // An event's only string is its second column, the handler name, looked up in
            // eventNames.
            if (m_column != 1)
                return wrongShape("an event holds a string out of place");
            ++m_column;
            for (const EventName& row : eventNames) {
                if (row.handler == value) {
                    m_log.events.back().event.kind = row.kind;
                    // The kind sets how many element indices column 2 may take; a kind with 0 or
                    // fewer elements still allows element 0.
                    m_elements = std::max(row.elements, 1);
                    return true;
                }
            }
            // The name is cut to 40 bytes in the detail, so a long name does not make a long
            // detail line.
            return wrongShape("no event is named \"" + value.substr(0, 40) + "\"");
        case Place::Result:
            // A result string over maxTextBytes is refused as too-large, not as wrong-shape.
            if (value.size() > m_limits.maxTextBytes)
                return fail(RefusalReason::TooLarge, "the result's " + m_key + " is longer than " + std::to_string(m_limits.maxTextBytes) + " bytes");
            if (m_key == "text") {
                m_seen |= ResultText;
                // m_log.result exists here: the Result place is entered only after start_object
                // has emplaced it.
                m_log.result->text = std::move(value);
                return true;
            }
            if (m_key == "code") {
                m_seen |= ResultCode;
                m_log.result->code = std::move(value);
                return true;
            }
            return wrongShape("the result has no member \"" + m_key.substr(0, 40) + "\"");
        default: return wrongShape("a string out of place");
        }
    }

    bool binary(binary_t&) override { return wrongShape("binary data"); }

    bool start_object(std::size_t) override
    {
        // Depth is checked before anything is pushed, so maxDepth bounds the stack itself.
        if (!deeper())
            return false;
        if (place() == Place::Top && m_stack.size() == 0)
            return enter(Place::Log);
        // An object is allowed only as the "result" member; any other member holding one is
        // wrong-shape.
        if (place() == Place::Log && m_key == "result") {
            m_seen |= ResultMember;
            m_log.result.emplace();
            return enter(Place::Result);
        }
        return wrongShape("an object out of place");
    }

    bool key(string_t& value) override
    {
        // Keys are checked before their values: an unknown or repeated member stops the parse at
        // its key, while the member's bit is set only when its value arrives.
        if (place() == Place::Log) {
            const unsigned member = memberNamed(value);
            if (member == 0)
                return wrongShape("the log has no member \"" + value.substr(0, 40) + "\"");
            if ((m_seen & member) != 0)
                return wrongShape("the log gives \"" + value + "\" twice");
        } else if (value != "text" && value != "code") {
            return wrongShape("the result has no member \"" + value.substr(0, 40) + "\"");
        } else if ((m_seen & (value == "text" ? ResultText : ResultCode)) != 0) {
            return wrongShape("the result gives \"" + value + "\" twice");
        }
        // m_key keeps this key until the next one, so values inside arrays still see the member
        // holding them, such as "events".
        m_key = std::move(value);
        return true;
    }

    bool end_object() override
    {
        // Pops the Log or Result place; an object this reader refused has already stopped the
        // parse.
        leave();
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (!deeper())
            return false;
        switch (place()) {
        case Place::Top: return wrongShape("the log is not an object");
        case Place::Log:
            if (m_key == "events") {
                m_seen |= Events;
                return enter(Place::Events);
            }
            if (m_key == "timeOfDay") {
                m_seen |= TimeOfDay;
                return enter(Place::Readings);
            }
            if (m_key == "hidden") {
                m_seen |= HiddenStretches;
                return enter(Place::Hidden);
            }
            return wrongShape("\"" + m_key + "\" is not an array");
        case Place::Events:
            // The limit is checked before the row is added, so the log never holds more than
            // maxEvents events: with maxEvents 3, the fourth row is refused.
            if (m_log.events.size() >= m_limits.maxEvents)
                return fail(RefusalReason::TooLarge, "the log holds more than " + std::to_string(m_limits.maxEvents) + " events");
            m_log.events.emplace_back();
            // Each row is appended before its values arrive, so number() and string() fill back(),
            // with its columns counted from zero.
            return enterRow(Place::Event);
        case Place::Readings:
            if (m_log.timeOfDay.size() >= m_limits.maxTimeOfDayReadings)
                return fail(RefusalReason::TooLarge,
                            "the log holds more than " + std::to_string(m_limits.maxTimeOfDayReadings) + " times of day");
            m_log.timeOfDay.emplace_back();
            return enterRow(Place::Reading);
        case Place::Hidden:
            if (m_log.hidden.size() >= m_limits.maxHiddenStretches)
                return fail(RefusalReason::TooLarge,
                            "the log holds more than " + std::to_string(m_limits.maxHiddenStretches) + " hidden stretches");
            m_log.hidden.emplace_back();
            return enterRow(Place::Stretch);
        default: return wrongShape("an array out of place");
        }
    }

    bool end_array() override
    {
        // Rows must be full, with 4 entries for an event, 3 for a time of day and 2 for a stretch,
        // while the outer arrays (-1) take any count; [5,"x",0] closes with m_column 3 and is
        // refused.
        const int columns = place() == Place::Event ? 4 : place() == Place::Reading ? 3 : place() == Place::Stretch ? 2 : -1;
        if (columns >= 0 && m_column != columns)
            return wrongShape("a row of " + std::to_string(m_column) + " entries where " + std::to_string(columns) + " belong");
        leave();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // A syntax fault is reported as not-json unless a fault was already recorded.
        if (!m_failed)
            fail(RefusalReason::NotJson, error.what());
        return false;
    }

private:
    static unsigned memberNamed(const std::string& name)
    {
        if (name == "format")
            return Format;
        if (name == "version")
            return Version;
        if (name == "seed")
            return Seed;
        if (name == "events")
            return Events;
        if (name == "timeOfDay")
            return TimeOfDay;
        if (name == "hidden")
            return HiddenStretches;
        if (name == "result")
            return ResultMember;
        return 0;
    }

    // The root is never pushed: an empty stack means Top.
    Place place() const { return m_stack.empty() ? Place::Top : m_stack.back(); }

    bool deeper()
    {
        // A valid log needs maxDepth of at least 3 (the log object, the events array, one event
        // row); with 3, an array opened inside a row fails here as too-large.
        if (static_cast<int>(m_stack.size()) >= m_limits.maxDepth)
            return fail(RefusalReason::TooLarge, "the log nests deeper than " + std::to_string(m_limits.maxDepth));
        return true;
    }

    bool enter(Place place)
    {
        m_stack.push_back(place);
        return true;
    }

    bool enterRow(Place place)
    {
        m_column = 0;
        return enter(place);
    }

    void leave()
    {
        // The guard keeps an unbalanced close from popping an empty stack.
        if (!m_stack.empty())
            m_stack.pop_back();
    }

    // A number in its place; `whole` says whether it was written as a whole number.
    bool number(double value, std::int64_t wholeValue, bool whole)
    {
        // A number that is not finite is refused as times-out-of-order, whatever its column.
        if (!std::isfinite(value))
            return fail(RefusalReason::TimesOutOfOrder, "a number that is not finite");
        // The column advances for every number, so end_array sees how many entries the row held.
        const int column = m_column++;
        switch (place()) {
        case Place::Log:
            if (m_key != "version")
                return wrongShape("\"" + m_key + "\" is not a number");
            m_seen |= Version;
            // The version must be written as a whole number and equal logFormatVersion; the same
            // value written with a fraction is refused.
            return (whole && wholeValue == logFormatVersion) || wrongShape("the log's version is not " + std::to_string(logFormatVersion));
        case Place::Event: {
            LoggedEvent& event = m_log.events.back();
            // Event columns: 0 the index (whole), 1 the handler name, 2 the element (whole, 0 to
            // m_elements - 1), 3 the time (any finite number); with m_elements 6, element 5 is
            // taken and element 6 refused, and a fractional element is refused too.
            if (column == 0 && whole)
                event.index = wholeValue;
            else if (column == 2 && whole && wholeValue >= 0 && wholeValue < m_elements)
                event.event.index = static_cast<int>(wholeValue);
            else if (column == 2 && whole)
                return wrongShape("the element " + std::to_string(wholeValue) + " of an event is out of range");
            else if (column == 3)
                event.milliseconds = value;
            else
                return wrongShape("an event holds a number out of place");
            return true;
        }
        case Place::Reading: {
            TimeOfDayReading& reading = m_log.timeOfDay.back();
            // Only the event index must be whole; the two time columns take any finite number.
            if (column == 0 && whole)
                reading.eventIndex = wholeValue;
            else if (column == 1)
                reading.milliseconds = value;
            else if (column == 2)
                reading.secondsSinceMidnight = value;
            else
                return wrongShape("a time of day holds a number out of place");
            return true;
        }
        case Place::Stretch: {
            HiddenStretch& stretch = m_log.hidden.back();
            // A stretch's start and its shown-again time may both be fractional.
            if (column == 0)
                stretch.from = value;
            else if (column == 1)
                stretch.shownAgain = value;
            else
                return wrongShape("a hidden stretch holds a number out of place");
            return true;
        }
        default: return wrongShape("a number out of place");
        }
    }

    bool wrongShape(std::string detail) { return fail(RefusalReason::WrongShape, std::move(detail)); }

    // Records the first fault; false stops the parse.
    bool fail(RefusalReason reason, std::string detail)
    {
        // Only the first fault is kept; later calls, such as from finish, leave the reason and
        // detail as they were.
        if (!m_failed) {
            m_failed = true;
            m_reason = reason;
            m_detail = std::move(detail);
        }
        return false;
    }

    GameLog& m_log;
    const LogLimits& m_limits;
    std::vector<Place> m_stack;
    std::string m_key;
    // Entries read in the current row; reset by enterRow.
    int m_column = 0;
    int m_elements = 1;  // how many elements the event being read has: Image1 16, Timer1 6, others 1
    // The Member bits seen so far.
    unsigned m_seen = 0;
    bool m_failed = false;
    // Read only once m_failed is set.
    RefusalReason m_reason = RefusalReason::WrongShape;
    std::string m_detail;
};

} // namespace

LogReading readGameLog(std::string_view text, const LogLimits& limits)
{
    LogReading reading;
    // Size is checked on the raw text before parsing, so an oversized text is refused without
    // being read.
    if (text.size() > limits.maxBytes) {
        reading.reason = RefusalReason::TooLarge;
        reading.detail = "the log has " + std::to_string(text.size()) + " bytes, more than " + std::to_string(limits.maxBytes);
        return reading;
    }
    // UTF-8 is checked first, so invalid bytes get their own reason before the parser sees them.
    if (!isUtf8(text)) {
        reading.reason = RefusalReason::InvalidUtf8;
        reading.detail = "the log is not UTF-8";
        return reading;
    }
    try {
        // The log is built in a local and moved out only when reading succeeds, so a refused
        // reading carries no partial log.
        GameLog log;
        // A genuine game's log takes a few thousand events; room for them at once.
        log.events.reserve(std::min<std::size_t>(text.size() / 16, limits.maxEvents));
        LogReader reader(log, limits);
        // sax_parse's own result is not needed: the reader's record of its first fault decides.
        json::sax_parse(text.begin(), text.end(), &reader);
        // finish runs even after a fault, and then does nothing.
        reader.finish();
        if (reader.failed()) {
            reading.reason = reader.reason();
            reading.detail = reader.detail();
            return reading;
        }
        reading.log = std::move(log);
    } catch (const std::exception& error) {
        // The parser reports its faults through parse_error; anything else (memory) ends as no log.
        reading.reason = RefusalReason::NotJson;
        reading.detail = error.what();
    }
    return reading;
}

} // namespace brindova::replay
