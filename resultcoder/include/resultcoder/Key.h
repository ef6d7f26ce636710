#pragma once

#include "resultcoder/Export.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brindova::resultcoder {

// The environment variable that names the key file. Unset or empty: no key, and the codes carry
// an integrity tag only.
inline constexpr const char* keyFileVariable = "BRINDOVA_RESULT_KEY_FILE";

// The secret that signs the codes: 256 bits. Its bytes are wiped when it goes.
class RESULTCODER_EXPORT Key {
public:
    static constexpr std::size_t size = 32;

    explicit Key(std::span<const unsigned char, size> bytes);
    Key(const Key& other);
    Key& operator=(const Key& other);
    ~Key();

    // Reads 64 hex digits; throws KeyError naming the fault, which never quotes the text.
    static Key fromHex(std::string_view hex);
    // A new key from the system's cryptographic generator; throws KeyError when it fails.
    static Key random();

    std::span<const unsigned char, size> bytes() const { return m_bytes; }

private:
    std::array<unsigned char, size> m_bytes;
};

// The largest key file: far more than any key file with blanks around its digits; a longer file
// is not a key file.
inline constexpr std::size_t largestKeyFile = 4096;

// The key a key file's bytes hold: 64 hex digits, blanks and line ends around them allowed, and a
// UTF-8 byte-order mark before them (editors on Windows put one in front of a file saved as UTF-8;
// it is no character of the file's text, and a file that holds a key with it holds nothing else).
// Throws KeyError naming the fault, which never quotes the text. Every reader of key files goes
// through here: the native one below, and the collector's page, which is handed the file's bytes
// as they are (never a browser's decoding of them, which would drop the mark or change the count).
RESULTCODER_EXPORT Key keyFromFileText(std::string_view text);

// The key as a key file holds it: 64 lowercase hex digits.
RESULTCODER_EXPORT std::string hexOf(const Key& key);

// Reads a key file: 64 hex digits, blanks and line ends around them allowed. Only a regular
// file is read, so a FIFO or a device named by mistake fails at once instead of blocking.
RESULTCODER_EXPORT Key readKeyFile(const std::string& path);

// Writes a new random key to a new file that only its owner may read; never overwrites a file.
RESULTCODER_EXPORT void writeNewKeyFile(const std::string& path);

// The key named by keyFileVariable, or none when the variable is unset or empty.
RESULTCODER_EXPORT std::optional<Key> keyFromEnvironment();

// Throws the KeyError that making a code would throw now, so that a program can refuse to start
// a game whose result it could not sign; the key itself is read and wiped at once.
RESULTCODER_EXPORT void checkKeySetting();

} // namespace brindova::resultcoder
