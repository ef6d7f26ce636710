// The sound stream's buffer policy on a clock of the test's own. See issue 26.
#include "media/SoundBufferPolicy.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using Length = SoundBufferPolicy::Length;
using TimePoint = SoundBufferPolicy::Clock::time_point;

constexpr SoundBufferPolicy::Settings settings{
    .base = 40ms, .cap = 200ms, .settle = 1000ms, .calmSpell = 60000ms, .longestCalmSpell = 240000ms};

// The policy on a clock that the test moves: times are milliseconds from its start.
class SoundBufferPolicyTest : public ::testing::Test {
protected:
    TimePoint at(std::int64_t milliseconds) const { return start + std::chrono::milliseconds(milliseconds); }
    std::optional<Length> underrunAt(std::int64_t milliseconds) { return policy.underrun(at(milliseconds)); }
    std::optional<Length> checkAt(std::int64_t milliseconds) { return policy.check(at(milliseconds)); }

    const TimePoint start{std::chrono::seconds(1000)};
    SoundBufferPolicy policy{start, settings};
};

TEST_F(SoundBufferPolicyTest, StartsAtTheBaseLengthAndKeepsItWithoutUnderruns)
{
    EXPECT_EQ(policy.length(), 40ms);
    for (const std::int64_t time : {0, 59999, 60000, 600000})
        EXPECT_EQ(checkAt(time), std::nullopt) << time;
    EXPECT_EQ(policy.length(), 40ms);
}

// One doubling per busy spell: the underruns within the settling second of a growth come before
// the server has the new length and grow it no further; the first one after it grows it again.
TEST_F(SoundBufferPolicyTest, DoublesOncePerUnderrunSpellUpToTheCap)
{
    struct Step {
        std::int64_t time;
        std::optional<Length> grownTo;
    };
    const Step steps[] = {
        {5000, 80ms},  {5001, std::nullopt}, {5999, std::nullopt}, {6000, 160ms},
        {9000, 200ms}, {20000, std::nullopt}, {40000, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        EXPECT_EQ(underrunAt(step.time), step.grownTo);
    }
    EXPECT_EQ(policy.length(), 200ms) << "held at the cap, not doubled past it";
}

// A calm spell counts from the last underrun, even one that found the buffer at its cap or
// still settling; the buffer then halves after each calm spell, back to its base length.
TEST_F(SoundBufferPolicyTest, HalvesAfterEachCalmSpell)
{
    ASSERT_EQ(underrunAt(0), 80ms);
    ASSERT_EQ(underrunAt(500), std::nullopt);
    EXPECT_EQ(checkAt(60499), std::nullopt) << "one millisecond before the calm spell is over";
    EXPECT_EQ(checkAt(60500), 40ms);
    EXPECT_EQ(checkAt(200000), std::nullopt) << "never below the base length";

    ASSERT_EQ(underrunAt(300000), 80ms);
    ASSERT_EQ(underrunAt(302000), 160ms);
    ASSERT_EQ(underrunAt(304000), 200ms);
    ASSERT_EQ(underrunAt(306000), std::nullopt);
    EXPECT_EQ(checkAt(366000), 100ms);
    EXPECT_EQ(checkAt(425999), std::nullopt);
    EXPECT_EQ(checkAt(426000), 50ms);
    EXPECT_EQ(checkAt(486000), 40ms) << "half of 50 ms is below the base length";
}

// A shrink that an underrun soon follows was too early: the next calm spell is twice as long,
// up to the longest; back at the base length the calm spell starts again at its first length.
TEST_F(SoundBufferPolicyTest, AnUnderrunSoonAfterAShrinkDoublesTheCalmSpell)
{
    ASSERT_EQ(underrunAt(0), 80ms);
    ASSERT_EQ(underrunAt(2000), 160ms);
    ASSERT_EQ(checkAt(62000), 80ms);
    ASSERT_EQ(underrunAt(70000), 160ms) << "the shrink was too early";
    EXPECT_EQ(checkAt(189999), std::nullopt) << "the calm spell is now 120 s";
    EXPECT_EQ(checkAt(190000), 80ms);
    ASSERT_EQ(underrunAt(300000), 160ms) << "again within the calm spell of 120 s";
    EXPECT_EQ(checkAt(539999), std::nullopt) << "240 s, the longest";
    EXPECT_EQ(checkAt(540000), 80ms);
    ASSERT_EQ(underrunAt(700000), 160ms);
    EXPECT_EQ(checkAt(939999), std::nullopt) << "still the longest";
    EXPECT_EQ(checkAt(940000), 80ms);
    EXPECT_EQ(checkAt(1180000), 40ms);

    ASSERT_EQ(underrunAt(1500000), 80ms) << "long after the shrink: no doubling";
    EXPECT_EQ(checkAt(1559999), std::nullopt);
    EXPECT_EQ(checkAt(1560000), 40ms) << "the first calm spell again";
}

} // namespace
} // namespace brindova
