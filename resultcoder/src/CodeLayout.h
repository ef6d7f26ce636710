#pragma once

#include "Alphabet.h"
#include "BitStream.h"
#include "Tag.h"
#include "resultcoder/Decoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace brindova::resultcoder {

// The bits of a code, before its check symbol: version (2), form (1), kind (1), day number (15),
// the game's random number (30), then for a game result the score and the round (10 bits each)
// or else the text's bytes, then zero bits up to where the tag ends a whole symbol, then the tag
// (51), which covers everything before it. A game result makes 120 bits: 24 symbols and the check.
inline constexpr int formatVersion = 2;
inline constexpr int nonceBits = 30;

enum class Form { GameResult = 0, AnyText = 1 };

struct CodeContent {
    Form form = Form::AnyText;
    Kind kind = Kind::IntegrityOnly;
    std::uint16_t dayNumber = 0;
    std::uint32_t nonce = 0;
    std::string text;
};

// The one form the coder writes for a text: a game result in its own form, any other text byte
// by byte. A decoder accepts nothing else, so a result has one code per random number.
Form canonicalForm(std::string_view text);

// Everything the tag covers, padding included.
BitString taggedBits(const CodeContent& content);

// The symbols of the whole code but its check symbol.
Symbols codeSymbols(BitString taggedBits, Tag tag);

enum class LayoutFault { None, OlderVersion, NewerVersion, Malformed };

struct Unpacked {
    LayoutFault fault = LayoutFault::Malformed;
    CodeContent content;
    std::string taggedBytes;
    std::size_t taggedBitCount = 0;
    Tag tag = 0;
};

// Reads the symbols of a code without its check symbol.
Unpacked unpackCode(const Symbols& symbols);

// The fewest and the most symbols a code can have, its check symbol included.
std::size_t shortestCode();
std::size_t longestCode(std::size_t largestText);

} // namespace brindova::resultcoder
