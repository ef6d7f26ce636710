#include "core/MersenneTwister64.h"

#include <algorithm>

namespace brindova {

namespace {

constexpr std::uint64_t upperMask = ~std::uint64_t{0} << 31;
constexpr std::uint64_t lowerMask = ~upperMask;
constexpr std::uint64_t matrix = 0xb5026f5aa96619e9ULL;
constexpr std::uint64_t seedFactor = 6364136223846793005ULL;

} // namespace

void MersenneTwister64::seed(std::uint64_t seed)
{
    m_words[0] = seed;
    m_seeded = 1;
    m_next = 0;
}

void MersenneTwister64::seedUpTo(std::size_t end)
{
    for (; m_seeded < end; ++m_seeded)
        m_words[m_seeded] = seedFactor * (m_words[m_seeded - 1] ^ (m_words[m_seeded - 1] >> 62)) + m_seeded;
}

std::uint64_t MersenneTwister64::operator()()
{
    // Twisting in place in index order, one word per draw, gives the words the whole-round twist
    // gives: word i reads words i + 1 and i + 156 of the round before (wrapping around to words
    // already twisted this round, as the whole-round twist does).
    const std::size_t index = m_next;
    if (m_seeded < wordCount)
        seedUpTo(std::min(wordCount, index + shiftSize + 1));
    const std::uint64_t mixed = (m_words[index] & upperMask) | (m_words[(index + 1) % wordCount] & lowerMask);
    std::uint64_t word = m_words[(index + shiftSize) % wordCount] ^ (mixed >> 1) ^ ((mixed & 1) ? matrix : 0);
    m_words[index] = word;
    m_next = (index + 1) % wordCount;

    word ^= (word >> 29) & 0x5555555555555555ULL;
    word ^= (word << 17) & 0x71d67fffeda60000ULL;
    word ^= (word << 37) & 0xfff7eee000000000ULL;
    word ^= word >> 43;
    return word;
}

} // namespace brindova
