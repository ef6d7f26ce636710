#pragma once

#include "resultcoder/Export.h"
#include "resultcoder/Key.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace brindova::resultcoder {

// Turns a text into a code of Crockford base-32 symbols in dashed groups of five, such as
// "823C0-R19A8-71VRV-APDTS". A game result ("p: 12 20") makes 20 symbols; any other text is coded
// byte by byte. The code carries the text, the date of play, a 56-bit HMAC-SHA-256 tag and a
// check symbol that catches every mistyped symbol and every swap of two neighbours.
class RESULTCODER_EXPORT Coder {
public:
    static constexpr std::size_t largestText = 1024;

    // Signs with the key in the file named by BRINDOVA_RESULT_KEY_FILE, if it is set, and dates
    // the code with today's date in UTC; both are looked up when a code is made.
    Coder();
    // Signs with the given key (none: integrity only) and dates the code with the given day.
    Coder(std::optional<Key> key, std::chrono::sys_days day);

    // Throws KeyError for a broken key setting and Error for a text longer than largestText bytes.
    std::string MakeCode(std::string text);

private:
    bool m_fromEnvironment = true;
    std::optional<Key> m_key;
    std::chrono::sys_days m_day;
};

} // namespace brindova::resultcoder
