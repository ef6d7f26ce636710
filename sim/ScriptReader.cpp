/*
 * Reads trace scripts line by line into ScriptCommands. nextScriptLine takes one line from a
 * stream with a length cap; readScriptLine splits it into words, skips blank and comment lines,
 * then tries the event table before the fixed commands wait, state, clock and fail. A malformed
 * line throws ScriptError with a message naming the expected form, and quotedWord keeps the
 * script's own words printable and short in those messages. Numbers are accepted only as plain
 * decimal digits within their range.
 */
#include "sim/ScriptReader.h"

#include "core/Portable.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <string>
#include <vector>

namespace brindova {

namespace {

// Words are split on spaces and tabs only; runs of them collapse, so "wait  800" gives two words.
std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (position < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", position);
        if (start == std::string_view::npos)
            break;
        // For the last word find_first_of gives npos, which min turns into the line's end.
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        words.push_back(line.substr(start, end - start));
        position = end;
    }
    return words;
}

// A word of the line as the message shows it: in quotes, control characters (a NUL would cut
// the message short) shown as U+FFFD, and cut short when it is long.
std::string quotedWord(std::string_view word)
{
    // A 50-byte word shows as its first 40 bytes followed by "...".
    constexpr std::size_t longest = 40;
    std::string shown = "\"";
    for (const char c : word.substr(0, longest)) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        // These are the UTF-8 bytes of U+FFFD; bytes from 0x80 up pass through unchanged.
        shown += control ? std::string("\xEF\xBF\xBD") : std::string(1, c);
    }
    return shown + (word.size() > longest ? "...\"" : "\"");
}

[[noreturn]] void fail(const std::string& message)
{
    throw ScriptError(message);
}

void expectWordCount(const std::vector<std::string_view>& words, std::size_t count, const std::string& usage)
{
    // For "state now" the message reads: "state" takes the form "state".
    if (words.size() != count)
        fail("\"" + std::string(words.front()) + "\" takes the form \"" + usage + "\"");
}

bool allDigits(std::string_view word)
{
    // Signs, spaces and empty words are refused here, so "+5" and "-1" never reach from_chars.
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number first..last written in plain decimal digits, or nothing.
std::optional<std::int64_t> wholeNumber(std::string_view word, std::int64_t first, std::int64_t last)
{
    if (!allDigits(word))
        return std::nullopt;
    std::int64_t value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // A value too large for int64, such as twenty nines, makes from_chars report out of range and
    // gives nothing.
    if (result.ec != std::errc() || result.ptr != word.data() + word.size() || value < first || value > last)
        return std::nullopt;
    return value;
}

// "a, b and c"
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// The rows of the event table that a script may name with `verb`: the events a player causes.
std::vector<const EventName*> scriptedEvents(std::string_view verb)
{
    std::vector<const EventName*> rows;
    for (const EventName& row : eventNames) {
        // Only rows marked scripted can be written in a script; other events never match a verb.
        if (row.scripted && row.verb == verb)
            rows.push_back(&row);
    }
    return rows;
}

// "click Image1 <0..15>"
std::string usageOf(const EventName& row)
{
    std::string usage(row.verb);
    if (!row.control.empty())
        usage += " " + std::string(row.control);
    // elements is a count, so a row with 16 elements shows "<0..15>".
    if (row.elements > 0)
        usage += " <0.." + std::to_string(row.elements - 1) + ">";
    return usage;
}

// The event the line names, or nothing when its first word is no verb of an event.
std::optional<ScriptCommand> readEvent(const std::vector<std::string_view>& words)
{
    // A first word that is no event verb returns nothing, so readScriptLine goes on to the fixed
    // commands.
    const std::vector<const EventName*> rows = scriptedEvents(words.front());
    if (rows.empty())
        return std::nullopt;
    const std::string verb(words.front());
    const EventName* row = nullptr;
    // With a single row for the verb, its control, if it has one, must be the second word.
    if (rows.size() == 1) {
        row = rows.front();
        if (!row->control.empty() && (words.size() < 2 || words[1] != row->control))
            fail("\"" + verb + "\" takes the form \"" + usageOf(*row) + "\"");
    } else {
        // Several rows share the verb, and the second word picks among their controls.
        std::vector<std::string> usages;
        std::vector<std::string> controls;
        for (const EventName* candidate : rows) {
            usages.push_back(usageOf(*candidate));
            controls.emplace_back(candidate->control);
            if (words.size() >= 2 && words[1] == candidate->control)
                row = candidate;
        }
        if (words.size() < 2) {
            std::string choices;
            for (const std::string& usage : usages)
                choices += (choices.empty() ? "" : " | ") + usage;
            fail("\"" + verb + "\" needs a control: " + choices);
        }
        // The second word matched none of the verb's controls.
        if (!row)
            fail("cannot " + verb + " " + quotedWord(words[1]) + ": the controls to " + verb + " are " + listed(controls));
    }
    // Verb, then control if the row has one, then index if it has elements: "click Image1 5" needs
    // three words.
    const std::size_t wordCount = 1 + (row->control.empty() ? 0 : 1) + (row->elements > 0 ? 1 : 0);
    expectWordCount(words, wordCount, usageOf(*row));
    Event event{row->kind};
    if (row->elements > 0) {
        // The index is always the last word, after the control.
        const std::optional<std::int64_t> index = wholeNumber(words.back(), 0, row->elements - 1);
        if (!index)
            fail("the index of " + std::string(row->control) + " must be a whole number 0.."
                 + std::to_string(row->elements - 1) + ", not " + quotedWord(words.back()));
        event.index = static_cast<int>(*index);
    }
    return ScriptCommand::of(event);
}

// "load, click, end, wait, state, clock and fail"
std::string commandNames()
{
    std::vector<std::string> names;
    for (const EventName& row : eventNames) {
        if (row.scripted && std::find(names.begin(), names.end(), row.verb) == names.end())
            names.emplace_back(row.verb);
    }
    // The fixed commands follow the event verbs, which keep table order and appear once each.
    for (const char* other : {"wait", "state", "clock", "fail"})
        names.emplace_back(other);
    return listed(names);
}

ScriptCommand readWait(const std::vector<std::string_view>& words)
{
    expectWordCount(words, 2, "wait <milliseconds>");
    // Waits are bounded by longestWait as well as by the digits-only rule.
    const std::optional<std::int64_t> milliseconds = wholeNumber(words[1], 0, longestWait);
    if (!milliseconds)
        fail("\"wait\" needs a whole number of milliseconds 0.." + std::to_string(longestWait) + ", not "
             + quotedWord(words[1]));
    return ScriptCommand::wait(*milliseconds);
}

ScriptCommand readClock(const std::vector<std::string_view>& words)
{
    expectWordCount(words, 2, "clock <seconds since midnight>");
    const std::string_view word = words[1];
    const std::optional<double> read = readFixed(word);
    const double seconds = read.value_or(0);
    // Written as a negated range test so that a NaN fails too; value_or only keeps seconds defined
    // when reading failed.
    if (!read || !(seconds >= 0 && seconds < secondsPerDay))
        fail("\"clock\" needs the seconds since midnight, a number from 0 to below 86400, not " + quotedWord(word));
    return ScriptCommand::clock(seconds + 0.0);  // "-0" reads as 0
}

} // namespace

bool nextScriptLine(std::istream& in, std::string& line)
{
    using Traits = std::istream::traits_type;
    // Bytes are read straight from the stream buffer; the newline is dropped but a '\r' before it
    // is kept for readScriptLine to strip.
    line.clear();
    std::streambuf* const buffer = in.rdbuf();
    // Up to longestScriptLine + 1 bytes are taken, one more than allowed, so readScriptLine can
    // see the line is too long; the rest of that line stays in the stream.
    while (line.size() <= longestScriptLine) {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            // At the end of input the call reports a line only when a last line without a newline
            // was read.
            in.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (Traits::to_char_type(c) == '\n')
            return true;
        line.push_back(Traits::to_char_type(c));
    }
    return true;
}

std::optional<ScriptCommand> readScriptLine(std::string_view line)
{
    // The length is checked before the '\r' is removed, so the '\r' counts towards the limit.
    if (line.size() > longestScriptLine)
        fail("the line is longer than " + std::to_string(longestScriptLine) + " bytes");
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::vector<std::string_view> words = wordsOf(line);
    // A line is a comment when its first word starts with '#', so "#x" and "# x" are both skipped.
    if (words.empty() || words.front().front() == '#')
        return std::nullopt;

    // Events are tried first, so a verb in the event table would hide a fixed command of the same
    // name.
    if (std::optional<ScriptCommand> event = readEvent(words))
        return event;
    const std::string_view name = words.front();
    if (name == "wait")
        return readWait(words);
    if (name == "state") {
        expectWordCount(words, 1, "state");
        return ScriptCommand::state();
    }
    if (name == "clock")
        return readClock(words);
    if (name == "fail") {
        if (words.size() != 2 || words[1] != "makecode")
            fail("\"fail\" takes the form \"fail makecode\"");
        return ScriptCommand::failMakeCode();
    }
    // fail never returns, so nothing follows for a word that names no command.
    fail("unknown command " + quotedWord(name) + "; the commands are " + commandNames());
}

} // namespace brindova
