/*
 * Tests GameRandom's picks and reseeds over stub sources and over MixingRandomSource.
 * pickRandom(n) maps a draw in [0, 1) to 0..n-1 and rejects a draw of 1 or a bound of 0. Picks
 * from a seeded source come out even. A reseed mixes in the time of day, passed as a float.
 */
#include "CoreHarness.h"

#include "core/InternalFault.h"
#include "core/MixingRandomSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brindova::test {
namespace {

class EdgeSource : public RandomSource {
public:
    double nextUniform() override { return value; }
    void reseed(float) override {}
    double value = 0.0;
};

TEST(GameRandomTest, PicksStayBelowTheirBoundAtTheEdgesOfTheUnitInterval)
{
    EdgeSource source;
    FixedTimeOfDay timeOfDay;
    GameRandom random(source, timeOfDay);
    // The largest double below 1 must still pick n - 1, never n; 0.0 picks 0.
    const double largestBelowOne = std::nextafter(1.0, 0.0);
    for (int n : {4, 5, 6, 10, 16}) {
        source.value = largestBelowOne;
        EXPECT_EQ(random.pickRandom(n), n - 1);
        source.value = 0.0;
        EXPECT_EQ(random.pickRandom(n), 0);
    }
    source.value = 1.0;
    EXPECT_THROW(random.pickRandom(16), InternalFault);
    EXPECT_THROW(random.pickRandom(0), InternalFault);
}

TEST(GameRandomTest, PicksCoverEveryValueEvenly)
{
    MixingRandomSource source(7);
    FixedTimeOfDay timeOfDay;
    GameRandom random(source, timeOfDay);
    std::array<int, 16> counts{};
    // 160000 draws over 16 values expect 10000 each, give or take 1000. counts.at also throws if a
    // pick falls outside 0..15.
    const int draws = 160000;
    for (int i = 0; i < draws; ++i)
        ++counts.at(random.pickRandom(16));
    for (int count : counts)
        EXPECT_NEAR(count, draws / 16, draws / 16 / 10);
}

TEST(MixingRandomSourceTest, TwoReseedsAtTheSameTimeOfDayStillGiveDifferentDraws)
{
    MixingRandomSource source;
    source.reseed(36000.5f);
    const double first = source.nextUniform();
    source.reseed(36000.5f);
    const double second = source.nextUniform();
    EXPECT_NE(first, second);
}

TEST(MixingRandomSourceTest, ReseedMixesTheTimeOfDayIn)
{
    MixingRandomSource a;
    MixingRandomSource b;
    a.reseed(100.25f);
    b.reseed(100.5f);
    EXPECT_NE(a.nextUniform(), b.nextUniform());
}

TEST(GameRandomTest, ReseedPassesTheTimeOfDayAsSinglePrecision)
{
    class Capture : public RandomSource {
    public:
        double nextUniform() override { return 0.0; }
        void reseed(float seconds) override { seen = seconds; }
        float seen = 0.0f;
    } source;
    FixedTimeOfDay timeOfDay;
    // Between 32768 and 65536 a float steps by 1/256, so this value arrives as 45296.125.
    timeOfDay.seconds = 45296.123456789;
    GameRandom(source, timeOfDay).reseedRandom();
    EXPECT_EQ(source.seen, static_cast<float>(45296.123456789));
}

} // namespace
} // namespace brindova::test
