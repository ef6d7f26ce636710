#include "Alphabet.h"

#include <array>
#include <string_view>

namespace brindova::resultcoder {

namespace {

constexpr std::string_view letters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

constexpr std::array<std::int8_t, 128> makeValues()
{
    std::array<std::int8_t, 128> values{};
    // Every byte not set below stays -1, so symbolValue refuses it.
    values.fill(-1);
    for (std::size_t value = 0; value < letters.size(); ++value) {
        const char letter = letters[value];
        values[static_cast<unsigned char>(letter)] = static_cast<std::int8_t>(value);
        if (letter >= 'A' && letter <= 'Z')
            values[static_cast<unsigned char>(letter - 'A' + 'a')] = static_cast<std::int8_t>(value);
    }
    for (char zero : {'O', 'o'})
        values[static_cast<unsigned char>(zero)] = 0;
    for (char one : {'I', 'i', 'L', 'l'})
        values[static_cast<unsigned char>(one)] = 1;
    return values;
}

constexpr auto values = makeValues();

static_assert(letters.size() == symbolCount);

} // namespace

char symbolLetter(std::uint8_t value)
{
    return letters.at(value);
}

std::optional<std::uint8_t> symbolValue(char letter)
{
    const auto code = static_cast<unsigned char>(letter);
    // Bytes of 128 and above, such as parts of UTF-8 characters, fall outside the table and give
    // none.
    if (code >= values.size() || values[code] < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(values[code]);
}

std::string groupedLetters(const Symbols& symbols)
{
    std::string text;
    // One dash per five symbols at most: 25 symbols need 25 + 4 = 29 characters, within the 30
    // reserved.
    text.reserve(symbols.size() + symbols.size() / groupLength);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        // A dash goes only before symbols 5, 10, and so on, so the text never starts or ends with
        // one.
        if (i > 0 && i % groupLength == 0)
            text += '-';
        text += symbolLetter(symbols[i]);
    }
    return text;
}

} // namespace brindova::resultcoder
