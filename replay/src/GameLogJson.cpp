#include "replay/GameLogJson.h"

#include "LogFormat.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

namespace brindova::replay {

namespace {

using nlohmann::json;

// A fault of the text, with its reason; caught within readGameLog, never thrown out of it.
struct Unreadable {
    RefusalReason reason;
    std::string detail;
};

[[noreturn]] void refuse(RefusalReason reason, std::string detail)
{
    throw Unreadable{reason, std::move(detail)};
}

[[noreturn]] void wrongShape(std::string detail)
{
    refuse(RefusalReason::WrongShape, std::move(detail));
}

const json& member(const json& object, const char* name)
{
    const auto found = object.find(name);
    if (found == object.end())
        wrongShape(std::string("the log has no \"") + name + "\"");
    return *found;
}

const json& arrayMember(const json& object, const char* name, std::size_t most)
{
    const json& array = member(object, name);
    if (!array.is_array())
        wrongShape(std::string("\"") + name + "\" is not an array");
    if (array.size() > most)
        refuse(RefusalReason::TooLarge, std::string("\"") + name + "\" holds " + std::to_string(array.size())
                                            + " entries, more than " + std::to_string(most));
    return array;
}

// A row of `count` entries.
const json& row(const json& value, std::size_t count, const char* what)
{
    if (!value.is_array() || value.size() != count)
        wrongShape(std::string(what) + " is not an array of " + std::to_string(count));
    return value;
}

std::int64_t wholeNumber(const json& value, const char* what)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            wrongShape(std::string(what) + " is out of range");
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    wrongShape(std::string(what) + " is not a whole number");
}

double milliseconds(const json& value, const char* what)
{
    if (!value.is_number())
        wrongShape(std::string(what) + " is not a number");
    const double number = value.get<double>();
    if (!std::isfinite(number))
        refuse(RefusalReason::TimesOutOfOrder, std::string(what) + " is not a finite number");
    return number;
}

std::string text(const json& value, const char* what, std::size_t most)
{
    if (!value.is_string())
        wrongShape(std::string(what) + " is not a string");
    const auto& string = value.get_ref<const std::string&>();
    if (string.size() > most)
        refuse(RefusalReason::TooLarge, std::string(what) + " is longer than " + std::to_string(most) + " bytes");
    return string;
}

Event eventOf(const json& name, const json& element)
{
    if (!name.is_string())
        wrongShape("an event's name is not a string");
    const auto& handler = name.get_ref<const std::string&>();
    for (const EventName& candidate : eventNames) {
        if (candidate.handler != handler)
            continue;
        const std::int64_t index = wholeNumber(element, "an event's element");
        if (index < 0 || index >= std::max(candidate.elements, 1))
            wrongShape("the element " + std::to_string(index) + " of " + handler + " is out of range");
        return Event{candidate.kind, static_cast<int>(index)};
    }
    wrongShape("no event is named \"" + handler.substr(0, 40) + "\"");
}

GameLog logOf(const json& document, const LogLimits& limits)
{
    if (!document.is_object())
        wrongShape("the log is not an object");
    const json& format = member(document, "format");
    if (!format.is_string() || format.get_ref<const std::string&>() != logFormatName)
        wrongShape("the log's format is not " + std::string(logFormatName));
    const json& version = member(document, "version");
    if (!version.is_number_integer() || version.get<std::int64_t>() != logFormatVersion)
        wrongShape("the log's version is not " + std::to_string(logFormatVersion));

    GameLog log;
    const json& seed = member(document, "seed");
    if (!seed.is_string())
        wrongShape("the seed is not a string");
    const std::optional<std::uint64_t> seedValue = seedFromText(seed.get_ref<const std::string&>());
    if (!seedValue)
        wrongShape("the seed is not 16 hex digits");
    log.seed = *seedValue;

    const json& events = arrayMember(document, "events", limits.maxEvents);
    log.events.reserve(events.size());
    for (const json& entry : events) {
        row(entry, 4, "an event");
        log.events.push_back({wholeNumber(entry[0], "an event's index"), eventOf(entry[1], entry[2]),
                              milliseconds(entry[3], "an event's time")});
    }

    const json& readings = arrayMember(document, "timeOfDay", limits.maxTimeOfDayReadings);
    log.timeOfDay.reserve(readings.size());
    for (const json& entry : readings) {
        row(entry, 3, "a time of day");
        const double seconds = milliseconds(entry[2], "a time of day");
        log.timeOfDay.push_back({wholeNumber(entry[0], "a time of day's event"), milliseconds(entry[1], "a time of day's time"),
                                 seconds});
    }

    const json& hidden = arrayMember(document, "hidden", limits.maxHiddenStretches);
    log.hidden.reserve(hidden.size());
    for (const json& entry : hidden) {
        row(entry, 2, "a hidden stretch");
        HiddenStretch stretch{milliseconds(entry[0], "the start of a hidden stretch"), std::nullopt};
        if (!entry[1].is_null())
            stretch.shownAgain = milliseconds(entry[1], "the end of a hidden stretch");
        log.hidden.push_back(stretch);
    }

    const json& result = member(document, "result");
    if (!result.is_null()) {
        if (!result.is_object())
            wrongShape("the result is neither an object nor null");
        log.result = ClaimedResult{text(member(result, "text"), "the result text", limits.maxTextBytes),
                                   text(member(result, "code"), "the result code", limits.maxTextBytes)};
    }
    return log;
}

} // namespace

LogReading readGameLog(std::string_view text, const LogLimits& limits)
{
    LogReading reading;
    try {
        if (text.size() > limits.maxBytes)
            refuse(RefusalReason::TooLarge, "the log has " + std::to_string(text.size()) + " bytes, more than "
                                                + std::to_string(limits.maxBytes));
        if (!isUtf8(text))
            refuse(RefusalReason::InvalidUtf8, "the log is not UTF-8");
        // Every value counts, the arrays and objects among them: a log within the limits holds at
        // most this many, and a hostile text is stopped as soon as it passes them or nests too deep.
        const std::size_t mostValues = limits.maxEvents * 5 + limits.maxTimeOfDayReadings * 4
                                       + limits.maxHiddenStretches * 3 + 64;
        std::size_t values = 0;
        const json::parser_callback_t guard = [&](int depth, json::parse_event_t event, json&) {
            if (depth > limits.maxDepth)
                refuse(RefusalReason::TooLarge, "the log nests deeper than " + std::to_string(limits.maxDepth));
            if ((event == json::parse_event_t::value || event == json::parse_event_t::object_start
                 || event == json::parse_event_t::array_start)
                && ++values > mostValues)
                refuse(RefusalReason::TooLarge, "the log holds more than " + std::to_string(mostValues) + " values");
            return true;
        };
        const json document = json::parse(text.begin(), text.end(), guard, false);
        if (document.is_discarded())
            refuse(RefusalReason::NotJson, "the log is not JSON");
        reading.log = logOf(document, limits);
    } catch (const Unreadable& unreadable) {
        reading.log.reset();
        reading.reason = unreadable.reason;
        reading.detail = unreadable.detail;
    } catch (const std::exception& error) {
        // Anything else the parser might throw (it should not, with exceptions turned off): the
        // text is no log.
        reading.log.reset();
        reading.reason = RefusalReason::NotJson;
        reading.detail = error.what();
    }
    return reading;
}

} // namespace brindova::replay
