/*
 * Turns key text into a Key and back. File text loses a leading UTF-8 byte order mark and the
 * blanks around it, and then it must be exactly two hex digits per key byte. Temporary arrays
 * holding key bytes are wiped before they go, and a Key wipes its own bytes when destroyed.
 */
#include "resultcoder/Key.h"

#include "Platform.h"
#include "resultcoder/Error.h"

#include <algorithm>
#include <string>

namespace brindova::resultcoder {

namespace {

constexpr std::size_t hexDigits = 2 * Key::size;

std::optional<unsigned char> hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return static_cast<unsigned char>(digit - '0');
    if (digit >= 'a' && digit <= 'f')
        return static_cast<unsigned char>(digit - 'a' + 10);
    if (digit >= 'A' && digit <= 'F')
        return static_cast<unsigned char>(digit - 'A' + 10);
    return std::nullopt;
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // For "  ab\n", first is 2 and the last non-blank is 3, which gives "ab"; all-blank text gives
    // an empty view.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

Key keyFromFileText(std::string_view text)
{
    if (text.size() > largestKeyFile)
        throw KeyError("the key file is far longer than a key");
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    return Key::fromHex(trimmed(text));
}

std::string hexOf(const Key& key)
{
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(hexDigits);
    for (const unsigned char byte : key.bytes()) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

Key::Key(std::span<const unsigned char, size> bytes)
{
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
}

Key::Key(const Key& other) = default;
Key& Key::operator=(const Key& other) = default;

Key::~Key()
{
    // Every Key, copies included, wipes its bytes when it is destroyed.
    platform::wipe(m_bytes);
}

Key Key::fromHex(std::string_view hex)
{
    if (hex.size() != hexDigits)
        throw KeyError("a key must be " + std::to_string(hexDigits) + " hex digits (256 bits), not "
                       + std::to_string(hex.size()) + " characters");
    std::array<unsigned char, size> bytes{};
    for (std::size_t i = 0; i < hexDigits; ++i) {
        const auto value = hexValue(hex[i]);
        if (!value) {
            // The bytes decoded so far are wiped before the throw.
            platform::wipe(bytes);
            throw KeyError("a key must be hex digits only, and character " + std::to_string(i + 1)
                           + " is not one");
        }
        // Each pair of digits fills one byte, high half first: "3f" makes 0x3F, as hexOf writes
        // it.
        bytes[i / 2] = static_cast<unsigned char>(bytes[i / 2] << 4 | *value);
    }
    Key key(bytes);
    // The Key holds its own copy, so the local array is wiped before returning.
    platform::wipe(bytes);
    return key;
}

Key Key::random()
{
    std::array<unsigned char, size> bytes{};
    try {
        platform::randomBytes(bytes);
    } catch (const Error&) {
        throw KeyError("the random generator could not make a key");
    }
    Key key(bytes);
    platform::wipe(bytes);
    return key;
}

} // namespace brindova::resultcoder
