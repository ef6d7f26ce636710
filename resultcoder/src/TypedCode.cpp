#include "TypedCode.h"

#include "Utf8.h"

#include <cstdio>

namespace brindova::resultcoder {

namespace {

// The dashes a word processor or a messenger may put in place of a typed "-", and the minus sign.
bool isDash(char32_t point)
{
    return (point >= 0x2010 && point <= 0x2015) || point == 0x2212 || point == 0xFE58 || point == 0xFE63
        || point == 0xFF0D || point == 0x00AD;
}

// Blanks of every width, line and paragraph separators, and the invisible marks that copying may
// carry along.
bool isBlank(char32_t point)
{
    return point == ' ' || point == '\t' || point == '\r' || point == '\n' || point == 0x00A0
        || (point >= 0x2000 && point <= 0x200D) || point == 0x2028 || point == 0x2029 || point == 0x202F || point == 0x205F || point == 0x2060
        || point == 0x3000 || point == 0xFEFF;
}

bool isLabelLetter(char32_t point)
{
    return (point >= 'A' && point <= 'Z') || (point >= 'a' && point <= 'z') || (point >= 0x00C0 && !isDash(point)
        && !isBlank(point) && !isHiddenCharacter(point) && point != 0xFF1A);
}

// Letters of the alphabets whose keyboards give a look-alike of a Latin capital where a player
// retyping a code forgot to switch the layout: Greek and Cyrillic.
bool isLetterOfAnotherAlphabet(char32_t point)
{
    return (point >= 0x0370 && point <= 0x03FF) || (point >= 0x0400 && point <= 0x052F);
}

bool isFullwidthDigit(char32_t point)
{
    return point >= 0xFF10 && point <= 0xFF19;
}

bool isFullwidthLetterOrDigit(char32_t point)
{
    return isFullwidthDigit(point) || (point >= 0xFF21 && point <= 0xFF3A) || (point >= 0xFF41 && point <= 0xFF5A);
}

// A label is a few words of letters; anything longer is text, not a label.
constexpr std::size_t longestLabel = 40;

} // namespace

TypedCharacter typedCharacterAt(std::string_view text)
{
    const auto character = utf8CharacterAt(text);
    if (!character)
        return {TypedKind::Other, 0, 1};
    if (character->point == '-' || isDash(character->point))
        return {TypedKind::Dash, 0, character->length};
    if (isBlank(character->point))
        return {TypedKind::Blank, 0, character->length};
    if (character->point < 0x80) {
        if (const auto value = symbolValue(static_cast<char>(character->point)))
            return {TypedKind::Symbol, *value, 1, false, character->point >= '0' && character->point <= '9'};
    }
    if (isFullwidthLetterOrDigit(character->point))
        return {TypedKind::LookAlike, 0, character->length, true, isFullwidthDigit(character->point)};
    if (isLetterOfAnotherAlphabet(character->point))
        return {TypedKind::LookAlike, 0, character->length};
    return {TypedKind::Other, 0, character->length};
}

std::string strayCharacterFault(std::string_view text, std::size_t firstPosition)
{
    std::size_t position = firstPosition;
    for (std::size_t at = 0; at < text.size(); ++position) {
        const TypedCharacter character = typedCharacterAt(text.substr(at));
        if (character.kind == TypedKind::Other || character.kind == TypedKind::LookAlike)
            return "the code holds a character that no code uses, " + characterName(text.substr(at)) + " at character "
                 + std::to_string(position);
        at += character.length;
    }
    return {};
}

std::string characterName(std::string_view text)
{
    char buffer[48];
    const auto character = utf8CharacterAt(text);
    if (!character) {
        std::snprintf(buffer, sizeof buffer, "the byte 0x%02X, which is not UTF-8,",
                      static_cast<unsigned>(static_cast<unsigned char>(text.front())));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(character->point));
    if (isHiddenCharacter(character->point) || character->point == ' ')
        return buffer;
    return "\"" + std::string(text.substr(0, character->length)) + "\" (" + buffer + ")";
}

std::size_t labelLength(std::string_view text)
{
    std::size_t at = 0;
    bool anyLetter = false;
    for (std::size_t characters = 0; at < text.size() && characters <= longestLabel; ++characters) {
        const auto character = utf8CharacterAt(text.substr(at));
        if (!character)
            return 0;
        if (character->point == ':' || character->point == 0xFF1A)
            return anyLetter ? at + character->length : 0;
        if (isLabelLetter(character->point))
            anyLetter = true;
        else if (!isBlank(character->point))
            return 0;
        at += character->length;
    }
    return 0;
}

TypedCode readTypedCode(std::string_view text, std::size_t longestCode)
{
    TypedCode typed;
    // Room for a separator of a few bytes after every symbol; anything longer is no code at all.
    if (text.size() > 4 * longestCode) {
        typed.fault = "the code is longer than any code";
        return typed;
    }
    std::size_t at = labelLength(text);
    std::size_t position = 1;
    for (std::size_t i = 0; i < at;) {
        i += utf8CharacterAt(text.substr(i))->length;
        ++position;
    }
    typed.fault = strayCharacterFault(text.substr(at), position);
    if (!typed.fault.empty())
        return typed;
    for (; at < text.size();) {
        const TypedCharacter character = typedCharacterAt(text.substr(at));
        if (character.kind == TypedKind::Symbol)
            typed.symbols.push_back(character.value);
        at += character.length;
    }
    return typed;
}

} // namespace brindova::resultcoder
