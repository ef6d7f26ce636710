/*
 * Decodes one UTF-8 character at the start of a text, narrowing the allowed range of the second
 * byte by the lead byte, and names the code points that would not show.
 */
#include "Utf8.h"

namespace brindova::resultcoder {

namespace {

bool isContinuation(unsigned char byte, unsigned char lowest = 0x80, unsigned char highest = 0xBF)
{
    return byte >= lowest && byte <= highest;
}

} // namespace

std::optional<Utf8Character> utf8CharacterAt(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80)
        return Utf8Character{lead, 1};
    std::size_t length = 0;
    unsigned char lowest = 0x80;
    unsigned char highest = 0xBF;
    // Leads C0 and C1 could only start overlong two-byte forms, and F5 and above would pass
    // U+10FFFF, so they fall to the last branch and fail.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be at least A0, which rules out overlong forms. After ED
        // it must be at most 9F, which rules out surrogates. The four-byte branch does the same
        // for F0 and F4.
        lowest = lead == 0xE0 ? 0xA0 : 0x80;
        highest = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = lead == 0xF0 ? 0x90 : 0x80;
        highest = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    if (text.size() < length || !isContinuation(byteAt(1), lowest, highest))
        return std::nullopt;
    // The lead keeps its low 7 - length bits. For E2 82 AC this gives 0x2, then 0x2<<6|0x02 =
    // 0x82, then 0x82<<6|0x2C = U+20AC.
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byteAt(i)))
            return std::nullopt;
        point = point << 6 | (byteAt(i) & 0x3F);
    }
    return Utf8Character{point, length};
}

bool isHiddenCharacter(char32_t point)
{
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || (point >= 0x200B && point <= 0x200F)
        || point == 0x2028 || point == 0x2029 || (point >= 0x202A && point <= 0x202E)
        || (point >= 0x2066 && point <= 0x2069) || point == 0xFEFF;
}

} // namespace brindova::resultcoder
