#include "window/QtTimerBank.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace brindova::test {
namespace {

TEST(QtTimerBank, ATimerStartedInAHandlerTicksOnlyAfterTheHandlerReturns)
{
    QtTimerBank timers;
    std::vector<Timer> ticks;
    bool inHandler = false;
    bool tickedInsideAHandler = false;
    timers.setTickHandler([&](Timer timer) {
        tickedInsideAHandler |= inHandler;
        inHandler = true;
        ticks.push_back(timer);
        if (timer == Timer::Timer1_0) {
            timers.setInterval(Timer::Timer1_0, 0);
            timers.setInterval(Timer::Timer1_1, 5);
        } else {
            timers.setInterval(Timer::Timer1_1, 0);
        }
        inHandler = false;
    });
    QElapsedTimer clock;
    clock.start();
    timers.setInterval(Timer::Timer1_0, 20);
    EXPECT_EQ(timers.interval(Timer::Timer1_0), 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 2; }, 2000));
    EXPECT_GE(clock.elapsed(), 20);
    EXPECT_EQ(ticks, (std::vector<Timer>{Timer::Timer1_0, Timer::Timer1_1}));
    EXPECT_FALSE(tickedInsideAHandler);
    EXPECT_EQ(timers.interval(Timer::Timer1_0), 0);
    EXPECT_EQ(timers.interval(Timer::Timer1_1), 0);
    QTest::qWait(40);
    EXPECT_EQ(ticks.size(), 2U);
}

TEST(QtTimerBank, RefusesIntervalsATimerCannotTake)
{
    QtTimerBank timers;
    EXPECT_THROW(timers.setInterval(Timer::Timer3, -1), std::invalid_argument);
    EXPECT_THROW(timers.setInterval(Timer::Timer3, 65536), std::invalid_argument);
    EXPECT_NO_THROW(timers.setInterval(Timer::Timer3, 65535));
    timers.stopAll();
    EXPECT_EQ(timers.interval(Timer::Timer3), 0);
}

} // namespace
} // namespace brindova::test
