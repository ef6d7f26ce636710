#pragma once

#include "sim/ScriptCommand.h"

#include <cstdint>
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

// Reads one line of a trace script: nothing for a blank line or a comment (a line whose first
// non-blank character is '#'), the command otherwise. Words are separated by blanks or tabs; a
// carriage return at the end is ignored. Throws ScriptError for anything else.
std::optional<ScriptCommand> readScriptLine(std::string_view line);

} // namespace brindova
