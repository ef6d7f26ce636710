#include "core/MersenneTwister64.h"

#include <gtest/gtest.h>

#include <random>

namespace brindova::test {
namespace {

// The game's random sequence must stay the standard engine's: a trace recorded once must replay.
TEST(MersenneTwister64Test, DrawsWhatTheStandardEngineDrawsAcrossRoundsAndReseeds)
{
    struct Case {
        std::uint64_t seed;
        int drawsBeforeReseed;  // a reseed then lands inside a round, at its edge or past it
    };
    const Case cases[] = {{0, 0}, {1, 1}, {0x6272696e646f7661, 5}, {42, 155}, {42, 156}, {42, 157},
                          {~std::uint64_t{0}, 311}, {7, 312}, {7, 313}, {12345, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", " + std::to_string(c.drawsBeforeReseed) + " draws");
        std::mt19937_64 standard(c.seed);
        MersenneTwister64 lazy(c.seed);
        for (int draw = 0; draw < c.drawsBeforeReseed; ++draw)
            ASSERT_EQ(lazy(), standard()) << "draw " << draw;
        const std::uint64_t next = standard();
        ASSERT_EQ(lazy(), next);
        standard.seed(next ^ 0x9e3779b97f4a7c15ULL);
        lazy.seed(next ^ 0x9e3779b97f4a7c15ULL);
        for (int draw = 0; draw < 700; ++draw)
            ASSERT_EQ(lazy(), standard()) << "draw " << draw << " after the reseed";
    }
}

} // namespace
} // namespace brindova::test
