// When an intro that should end by itself is ended for it, on a virtual clock.
#include "media/IntroWatchdog.h"

#include <gtest/gtest.h>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using Clock = IntroWatchdog::Clock;

TEST(IntroWatchdogTest, VideoThatShowsNothingNewForTheStallLimitIsEnded)
{
    IntroWatchdog watchdog(4000ms, 5000ms);
    watchdog.start(Clock(1000));
    EXPECT_FALSE(watchdog.fault(Clock(4999))) << "one millisecond before the limit";
    EXPECT_TRUE(watchdog.fault(Clock(5000)));

    // Each new frame starts the limit again.
    watchdog.progressed(Clock(4500));
    EXPECT_FALSE(watchdog.fault(Clock(8499)));
    ASSERT_TRUE(watchdog.fault(Clock(8500)));
    EXPECT_NE(watchdog.fault(Clock(8500))->find("4000 ms"), std::string::npos) << *watchdog.fault(Clock(8500));
}

TEST(IntroWatchdogTest, VideoThatPlaysFarPastItsLengthIsEnded)
{
    struct Case {
        const char* name;
        int plays;
        std::chrono::milliseconds endsAt; // since the start; 0 for never
    };
    const Case cases[] = {
        {"played once", 1, 6400ms + 5000ms},
        {"played three times", 3, 3 * 6400ms + 5000ms},
        {"repeated without end", 0, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntroWatchdog watchdog(4000ms, 5000ms);
        watchdog.start(Clock(200));
        watchdog.setLength(6400ms, c.plays);
        // Frames keep coming, every 100 ms, all the way.
        for (Clock now(200); now < Clock(200) + 40000ms; now += 100ms) {
            watchdog.progressed(now);
            const bool due = c.endsAt.count() > 0 && now - Clock(200) >= c.endsAt;
            ASSERT_EQ(watchdog.fault(now).has_value(), due) << "at " << (now - Clock(200)).count() << " ms";
            if (due)
                break;
        }
    }
}

// See issue 21. A header that has lost its frame rate has the player stretch 96 frames over 96 s,
// one new frame a second: progress all the same, so only the length the file states ends it.
TEST(IntroWatchdogTest, TheShorterOfThePlayersAndTheStatedLengthCounts)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds playerLength;
        std::chrono::milliseconds statedLength;
        std::chrono::milliseconds endsAt; // since the start
    };
    const Case cases[] = {
        {"the player stretches the video", 96000ms, 3840ms, 3840ms + 5000ms},
        {"the header states a longer one", 6400ms, 96000ms, 6400ms + 5000ms},
        {"the player does not know yet", 0ms, 3840ms, 3840ms + 5000ms},
        {"the header states none", 6400ms, 0ms, 6400ms + 5000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntroWatchdog watchdog(4000ms, 5000ms);
        watchdog.start(Clock(500));
        watchdog.setStatedLength(c.statedLength);
        watchdog.setLength(c.playerLength, 1);
        // A new frame every second, all the way.
        for (Clock now(500); now < Clock(500) + c.endsAt; now += 1000ms) {
            watchdog.progressed(now);
            EXPECT_FALSE(watchdog.fault(now)) << "at " << (now - Clock(500)).count() << " ms";
        }
        EXPECT_FALSE(watchdog.fault(Clock(500) + c.endsAt - 1ms));
        EXPECT_TRUE(watchdog.fault(Clock(500) + c.endsAt));
    }
}

TEST(IntroWatchdogTest, LengthNotKnownYetIsNoOverrunAndANewStartForgetsTheOldOne)
{
    IntroWatchdog watchdog(4000ms, 5000ms);
    watchdog.start(Clock(0));
    for (Clock now(0); now < Clock(60000); now += 1000ms) {
        watchdog.progressed(now);
        EXPECT_FALSE(watchdog.fault(now));
    }
    watchdog.setLength(1000ms, 1);
    EXPECT_TRUE(watchdog.fault(Clock(60000)));

    watchdog.start(Clock(60000));
    EXPECT_FALSE(watchdog.fault(Clock(63999))) << "the new video's length is not known yet";
}

} // namespace
} // namespace brindova
