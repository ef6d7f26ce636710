#pragma once

#include "Alphabet.h"

#include <string>
#include <string_view>

namespace brindova::resultcoder {

// What a character of a typed or pasted code is.
enum class TypedKind {
    Symbol,    // a code symbol in either case, or a look-alike of one (O, I, L)
    Dash,      // a dash of any kind, or a minus sign
    Blank,     // a blank of any width, a tab, a line end, an invisible mark
    LookAlike, // no code uses it, but a code retyped on another keyboard may hold it in place of a
               // symbol: a letter of the Cyrillic or Greek alphabets, or a fullwidth letter or
               // digit
    Other,     // anything else: no code uses it
};

struct TypedCharacter {
    TypedKind kind = TypedKind::Other;
    std::uint8_t value = 0; // the symbol's value
    std::size_t length = 1; // in bytes; 1 for a byte that is not UTF-8
    bool fullwidth = false; // a LookAlike that is a fullwidth letter or digit, not a letter of words
    bool digit = false;     // an ASCII or a fullwidth digit
};

TypedCharacter typedCharacterAt(std::string_view text);

// How a character that no code uses is named in a reason: "К" (U+041A), or just U+0007 for one
// that would not show, or the byte 0xFF for one that is not UTF-8.
std::string characterName(std::string_view text);

// Why a text holds no code: it names the first character in it that no code uses, and its place
// counted in characters from 1 (`firstPosition` for the first character of the text). Empty
// when every character is one a code may hold.
std::string strayCharacterFault(std::string_view text, std::size_t firstPosition = 1);

// The symbols of a typed code, or, when `fault` is set, why it holds none that could be a code.
struct TypedCode {
    Symbols symbols;
    std::string fault;
};

TypedCode readTypedCode(std::string_view text, std::size_t longestCode);

// The length of a leading label such as "Код:" or "Result code:", colon included; 0 if none.
std::size_t labelLength(std::string_view text);

} // namespace brindova::resultcoder
