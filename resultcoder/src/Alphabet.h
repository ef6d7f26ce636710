#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindova::resultcoder {

// Crockford's base 32: the digits and the capitals without I, L, O and U, which are easily
// misread or misheard. A symbol holds five bits.
using Symbols = std::vector<std::uint8_t>;

inline constexpr int bitsPerSymbol = 5;
inline constexpr int symbolCount = 32;
inline constexpr int groupLength = 5;

char symbolLetter(std::uint8_t value);

// The value of a typed letter in either case, reading O as 0 and I or L as 1.
std::optional<std::uint8_t> symbolValue(char letter);

// The letters in dashed groups of five.
std::string groupedLetters(const Symbols& symbols);

} // namespace brindova::resultcoder
