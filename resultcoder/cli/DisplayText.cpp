#include "DisplayText.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace brindova::resultcoder {

namespace {

// One decoded character: its code point and how many bytes of the text it took.
struct Character {
    char32_t point;
    std::size_t length;
};

// The defaults cover any continuation byte; the narrower bounds apply only to a character's second
// byte.
bool isContinuation(unsigned char byte, unsigned char lowest = 0x80, unsigned char highest = 0xBF)
{
    return byte >= lowest && byte <= highest;
}

// The well-formed UTF-8 character at the start of the text, if there is one.
std::optional<Character> characterAt(std::string_view text)
{
    // Reads byte 0 unchecked, so callers must pass a non-empty text; displayText does.
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80)
        return Character{lead, 1};
    std::size_t length = 0;
    unsigned char lowest = 0x80;
    unsigned char highest = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only encode overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 the second byte must be at least 0xA0, which rejects overlong forms. After
        // 0xED it must be at most 0x9F, which keeps out the surrogates U+D800 to U+DFFF.
        lowest = lead == 0xE0 ? 0xA0 : 0x80;
        highest = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 the second byte must be at least 0x90, which rejects overlong forms. After
        // 0xF4 it must be at most 0x8F, which caps the code point at U+10FFFF.
        lowest = lead == 0xF0 ? 0x90 : 0x80;
        highest = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    // The length check comes first, so a truncated character at the text's end is refused before
    // any missing byte is read.
    if (text.size() < length || !isContinuation(byteAt(1), lowest, highest))
        return std::nullopt;
    // Keeps the lead's payload bits. For example, C3 A9 has length 2, so the mask is 0x1F, giving
    // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byteAt(i)))
            return std::nullopt;
        point = point << 6 | (byteAt(i) & 0x3F);
    }
    return Character{point, length};
}

bool mustBeEscaped(char32_t point)
{
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || (point >= 0x200B && point <= 0x200F)
        || (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069) || point == 0xFEFF;
}

std::string escaped(const char* format, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

std::string displayText(std::string_view text)
{
    std::string shown;
    while (!text.empty()) {
        const auto character = characterAt(text);
        // Only one byte is dropped, so decoding picks up again at the next byte: C3 41 becomes
        // \xC3 followed by A.
        if (!character) {
            shown += escaped("\\x%02X", static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        // Doubling the backslash keeps a literal \x41 in the input distinct from an escape this
        // function wrote.
        if (character->point == '\\')
            shown += "\\\\";
        else if (character->point < 0x80 && mustBeEscaped(character->point))
            shown += escaped("\\x%02X", static_cast<unsigned>(character->point));
        else if (mustBeEscaped(character->point))
            shown += escaped("\\u{%04X}", static_cast<unsigned>(character->point));
        else
            shown += text.substr(0, character->length);
        text.remove_prefix(character->length);
    }
    return shown;
}

} // namespace brindova::resultcoder
