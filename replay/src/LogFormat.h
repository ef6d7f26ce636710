#pragma once
// What the log's reader and writer share: its name and version, and the check of UTF-8.
#include <cstddef>
#include <string_view>

namespace brindova::replay {

inline constexpr std::string_view logFormatName = "brindova-game-log";
inline constexpr int logFormatVersion = 1;

// Whether `text` is UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
inline bool isUtf8(std::string_view text)
{
    std::size_t at = 0;
    const std::size_t size = text.size();
    while (at < size) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            ++at;
            continue;
        }
        int following = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            following = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            following = 2;
            if (byte == 0xE0)
                low = 0xA0;
            else if (byte == 0xED)
                high = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            following = 3;
            if (byte == 0xF0)
                low = 0x90;
            else if (byte == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (size - at <= static_cast<std::size_t>(following))
            return false;
        for (int next = 1; next <= following; ++next) {
            const auto continuation = static_cast<unsigned char>(text[at + static_cast<std::size_t>(next)]);
            const unsigned char lowest = next == 1 ? low : 0x80;
            const unsigned char highest = next == 1 ? high : 0xBF;
            if (continuation < lowest || continuation > highest)
                return false;
        }
        at += static_cast<std::size_t>(following) + 1;
    }
    return true;
}


} // namespace brindova::replay
