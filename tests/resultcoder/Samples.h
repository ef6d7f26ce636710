#pragma once

#include "resultcoder/Coder.h"
#include "resultcoder/Key.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace brindova::resultcoder::samples {

inline Key keyFilledWith(unsigned char byte)
{
    std::array<unsigned char, Key::size> bytes{};
    bytes.fill(byte);
    bytes[0] = 0x5A; // not all bytes alike, so a key that reads its bytes wrongly shows
    return Key(bytes);
}

inline constexpr std::chrono::sys_days playDay = std::chrono::year{2025} / std::chrono::March / 14;

inline std::string makeCode(const std::string& text, std::optional<Key> key = std::nullopt,
                            std::chrono::sys_days day = playDay)
{
    return Coder(std::move(key), day).MakeCode(text);
}

// Codes of both kinds for game results and for other texts, long and short.
inline std::vector<std::string> sampleCodes()
{
    std::vector<std::string> codes;
    for (int score = 0; score <= 999; score += 37)
        for (int round : {1, 7, 20, 315, 999}) {
            const std::string text = "p: " + std::to_string(score) + ' ' + std::to_string(round);
            codes.push_back(makeCode(text));
            codes.push_back(makeCode(text, keyFilledWith(0x11)));
        }
    for (const std::string& text : {std::string(), std::string("x"), std::string("p: 05 7"), std::string("Привет, мир!"),
                                     std::string("p: 1000 1"), std::string(300, 'Z')})
        codes.push_back(makeCode(text, keyFilledWith(0x22)));
    return codes;
}

} // namespace brindova::resultcoder::samples
