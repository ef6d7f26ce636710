#pragma once

#include "Alphabet.h"
#include "Tag.h"
#include "resultcoder/Decoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace brindova::resultcoder {

// The bits of a code, before its check symbol: version (2), form (1), kind (1), day number (15),
// then for a game result the score and the round (10 bits each, 19 symbols in all), or else the
// text's bytes; then the tag (56); then zero bits up to a whole symbol.
inline constexpr int formatVersion = 1;

struct CodeContent {
    Kind kind = Kind::IntegrityOnly;
    std::uint16_t dayNumber = 0;
    std::string text;
    Tag tag{};
};

Symbols packContent(const CodeContent& content);

enum class LayoutFault { None, OtherVersion, Malformed };

struct Unpacked {
    LayoutFault fault = LayoutFault::Malformed;
    CodeContent content;
};

Unpacked unpackContent(const Symbols& symbols);

// The fewest and the most symbols a code can have, its check symbol included.
std::size_t shortestCode();
std::size_t longestCode(std::size_t largestText);

} // namespace brindova::resultcoder
