#include "sim/ScriptReader.h"

#include "core/Portable.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <string>
#include <vector>

namespace brindova {

namespace {

std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (position < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", position);
        if (start == std::string_view::npos)
            break;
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
    constexpr std::size_t longest = 40;
    std::string shown = "\"";
    for (const char c : word.substr(0, longest)) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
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
    if (words.size() != count)
        fail("\"" + std::string(words.front()) + "\" takes the form \"" + usage + "\"");
}

bool allDigits(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number first..last written in plain decimal digits, or nothing.
std::optional<std::int64_t> wholeNumber(std::string_view word, std::int64_t first, std::int64_t last)
{
    if (!allDigits(word))
        return std::nullopt;
    std::int64_t value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size() || value < first || value > last)
        return std::nullopt;
    return value;
}

ScriptCommand readClick(const std::vector<std::string_view>& words)
{
    const std::string usage = "click Label4 | click Command1 | click Image1 <0..15>";
    if (words.size() < 2)
        fail("\"click\" needs a control: " + usage);
    const std::string_view control = words[1];
    if (control == "Label4" || control == "Command1") {
        expectWordCount(words, 2, "click " + std::string(control));
        return control == "Label4" ? ScriptCommand::clickLabel4() : ScriptCommand::clickCommand1();
    }
    if (control == "Image1") {
        expectWordCount(words, 3, "click Image1 <0..15>");
        const std::optional<std::int64_t> index = wholeNumber(words[2], 0, 15);
        if (!index)
            fail("the index of Image1 must be a whole number 0..15, not " + quotedWord(words[2]));
        return ScriptCommand::clickImage1(static_cast<int>(*index));
    }
    fail("cannot click " + quotedWord(control) + ": the clickable controls are Label4, Command1 and Image1");
}

ScriptCommand readWait(const std::vector<std::string_view>& words)
{
    expectWordCount(words, 2, "wait <milliseconds>");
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
    if (!read || !(seconds >= 0 && seconds < secondsPerDay))
        fail("\"clock\" needs the seconds since midnight, a number from 0 to below 86400, not " + quotedWord(word));
    return ScriptCommand::clock(seconds + 0.0);  // "-0" reads as 0
}

} // namespace

bool nextScriptLine(std::istream& in, std::string& line)
{
    using Traits = std::istream::traits_type;
    line.clear();
    std::streambuf* const buffer = in.rdbuf();
    while (line.size() <= longestScriptLine) {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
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
    if (line.size() > longestScriptLine)
        fail("the line is longer than " + std::to_string(longestScriptLine) + " bytes");
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::vector<std::string_view> words = wordsOf(line);
    if (words.empty() || words.front().front() == '#')
        return std::nullopt;

    const std::string_view name = words.front();
    if (name == "load") {
        expectWordCount(words, 1, "load");
        return ScriptCommand::load();
    }
    if (name == "click")
        return readClick(words);
    if (name == "end") {
        if (words.size() != 2 || words[1] != "MediaPlayer1")
            fail("\"end\" takes the form \"end MediaPlayer1\"");
        return ScriptCommand::endMediaPlayer1();
    }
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
    fail("unknown command " + quotedWord(name)
         + "; the commands are load, click, end, wait, state, clock and fail");
}

} // namespace brindova
