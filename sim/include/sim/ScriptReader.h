#pragma once

#include "sim/ScriptCommand.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brindova {

// A script line that is not a command; the message says what is wrong with it.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest wait one command may ask for (about 31 years of virtual time).
inline constexpr std::int64_t longestWait = 1'000'000'000'000;
inline constexpr double secondsPerDay = 86400;
// The longest line a script may have, in bytes, without its end of line: far more than any command
// or comment needs.
inline constexpr std::size_t longestScriptLine = 4096;

// Reads the next line of a script from `in` into `line`, without its line feed; false at the end
// of the input. Of a line longer than longestScriptLine it reads only longestScriptLine + 1 bytes,
// so that no line is ever held whole however long it is; readScriptLine refuses what it read.
bool nextScriptLine(std::istream& in, std::string& line);

// Reads one line of a trace script: nothing for a blank line or a comment (a line whose first
// non-blank character is '#'), the command otherwise. Words are separated by blanks or tabs; a
// carriage return at the end is ignored. Throws ScriptError for anything else, a line longer than
// longestScriptLine among it.
std::optional<ScriptCommand> readScriptLine(std::string_view line);

} // namespace brindova
