#include "resultcoder/DisplayText.h"

#include "Utf8.h"

#include <cstdio>

namespace brindova::resultcoder {

namespace {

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
