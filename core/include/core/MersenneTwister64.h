#pragma once

#include <array>
#include <cstdint>

namespace brindova {

// The 64-bit Mersenne Twister, drawing exactly what std::mt19937_64 draws, but seeding and
// twisting each state word only when a draw needs it, instead of all 312 at each seed and at the
// first draw after it. The game reseeds after every answer click and draws only a few values in
// between, so the work on words never drawn is saved.
class MersenneTwister64 {
public:
    explicit MersenneTwister64(std::uint64_t seed) { this->seed(seed); }

    void seed(std::uint64_t seed);
    std::uint64_t operator()();

private:
    static constexpr std::size_t wordCount = 312;
    static constexpr std::size_t shiftSize = 156;

    // Carries the seed's recurrence on up to word `end` (exclusive).
    void seedUpTo(std::size_t end);

    std::array<std::uint64_t, wordCount> m_words{};
    // The words before it hold the seed's values (or later ones); the rest are not made yet.
    std::size_t m_seeded = 0;
    // The next word to twist and draw; the words before it are twisted for this round, the
    // words from it on still hold the round before.
    std::size_t m_next = 0;
};

} // namespace brindova
