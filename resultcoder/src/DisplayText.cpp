#include "resultcoder/DisplayText.h"

#include "Utf8.h"

#include <cstdio>

namespace brindova::resultcoder {

namespace {

// Printable ASCII but the backslash stands for itself: most of what a collector is sent.
bool plainAscii(char c)
{
    return c >= 0x20 && c < 0x7F && c != '\\';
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
    shown.reserve(text.size());
    while (!text.empty()) {
        // A run of plain characters is copied whole: a row's every text passes through here, and
        // character by character it was the largest part of writing the collector's table.
        std::size_t plain = 0;
        while (plain < text.size() && plainAscii(text[plain]))
            ++plain;
        if (plain > 0) {
            shown.append(text.substr(0, plain));
            text.remove_prefix(plain);
            continue;
        }
        const auto character = utf8CharacterAt(text);
        if (!character) {
            shown += escaped("\\x%02X", static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        if (character->point == '\\')
            shown += "\\\\";
        else if (character->point < 0x80 && isHiddenCharacter(character->point))
            shown += escaped("\\x%02X", static_cast<unsigned>(character->point));
        else if (isHiddenCharacter(character->point))
            shown += escaped("\\u{%04X}", static_cast<unsigned>(character->point));
        else
            shown += text.substr(0, character->length);
        text.remove_prefix(character->length);
    }
    return shown;
}

} // namespace brindova::resultcoder
