#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace brindova::resultcoder {

struct Utf8Character {
    char32_t point;
    std::size_t length; // in bytes
};

// The well-formed UTF-8 character at the start of the text, if there is one: no overlong forms,
// no surrogates, nothing past U+10FFFF.
std::optional<Utf8Character> utf8CharacterAt(std::string_view text);

// Control characters, the line and paragraph separators (U+2028, U+2029: a line end to a
// JavaScript reader of JSON), direction marks and overrides, and invisible marks: what must
// never reach a terminal or a spreadsheet as it is.
bool isHiddenCharacter(char32_t point);

} // namespace brindova::resultcoder
