#pragma once

#include "resultcoder/Export.h"
#include "resultcoder/Key.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace brindova::resultcoder {

// Turns a text into a code of Crockford base-32 symbols in dashed groups of five, such as
// "J0C3A-RNX4T-B1Z8G-7M2PW-Q5K9D". A game result ("p: 12 20") makes 25 symbols; any other text is
// coded byte by byte. The code carries the text, the date of play, 30 random bits drawn afresh
// for every code (so that a code seen twice is a result sent twice), a 51-bit HMAC-SHA-256 tag over
// all of that, and a check symbol that catches every mistyped symbol and every swap of two
// neighbours.
class RESULTCODER_EXPORT Coder {
public:
    static constexpr std::size_t largestText = 1024;

    // Signs with the key in the file named by BRINDOVA_RESULT_KEY_FILE, if it is set, and dates
    // the code with today's date in UTC; both are looked up when a code is made.
    Coder();
    // Signs with the given key (none: integrity only) and dates the code with the given day.
    Coder(std::optional<Key> key, std::chrono::sys_days day);

    // Throws KeyError for a broken key setting and Error for a text longer than largestText bytes
    // or a random generator that fails.
    std::string MakeCode(std::string text);

private:
    bool m_fromEnvironment = true;
    std::optional<Key> m_key;
    std::chrono::sys_days m_day;
};

} // namespace brindova::resultcoder
