/*
 * Tests of VirtualTimers, the millisecond clock that delivers timer ticks through one callback
 * while `advance` moves time on. The fixture's callback records each tick's time and timer name,
 * then calls `onTick`, which a test sets to act as a game handler that stops or starts timers,
 * advances the clock or throws. Together the tests fix the rules: ticks at start plus whole
 * intervals, a restart on each setInterval, interval 0 stopping, ticks of one millisecond in the
 * order of the last start, no tick inside a handler, and a last millisecond the clock never
 * passes.
 */
#include "sim/VirtualTimers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace brindova {
namespace {

struct Tick {
    std::int64_t time;
    std::string timer;
    bool operator==(const Tick&) const = default;
};

// Lets GoogleTest print a Tick as "TIME NAME" in failure messages.
void PrintTo(const Tick& tick, std::ostream* out)
{
    *out << tick.time << " " << tick.timer;
}

// Records every tick with its time; a test may add what a handler does on a tick.
class VirtualTimersTest : public ::testing::Test {
protected:
    std::vector<Tick> ticks;
    std::function<void(Timer)> onTick;
    // The callback reads the clock of its own owner; `ticks` and `onTick` are declared before
    // `timers`, so they exist by its first tick.
    VirtualTimers timers{[this](Timer timer) {
        ticks.push_back({timers.now(), std::string(nameOf(timer))});
        if (onTick)
            onTick(timer);
    }};
};

TEST_F(VirtualTimersTest, TimerTicksEveryIntervalFromItsStart)
{
    timers.advance(10);
    timers.setInterval(Timer::Timer5, 1000);
    // Started at 10 with 1000 ms: ticks at 1010, 2010 and 3010, and 4010 lies beyond 3510.
    timers.advance(3500);
    EXPECT_EQ(ticks, (std::vector<Tick>{{1010, "Timer5"}, {2010, "Timer5"}, {3010, "Timer5"}}));
    EXPECT_EQ(timers.now(), 3510);
}

TEST_F(VirtualTimersTest, TickComesExactlyAtItsMillisecondAndNotOneBefore)
{
    timers.setInterval(Timer::Timer3, 800);
    timers.advance(799);
    EXPECT_TRUE(ticks.empty());
    timers.advance(1);
    EXPECT_EQ(ticks, (std::vector<Tick>{{800, "Timer3"}}));
}

TEST_F(VirtualTimersTest, SettingANewIntervalRestartsThePeriodFromThatMoment)
{
    timers.setInterval(Timer::Timer4, 1000);
    timers.advance(700);
    // Restarted at 700, the next tick is due at 1700, not 1000.
    timers.setInterval(Timer::Timer4, 1000);
    timers.advance(999);
    EXPECT_TRUE(ticks.empty());
    timers.advance(1);
    EXPECT_EQ(ticks, (std::vector<Tick>{{1700, "Timer4"}}));
}

TEST_F(VirtualTimersTest, IntervalZeroStopsTheTimer)
{
    timers.setInterval(Timer::Timer2, 25);
    timers.advance(60);
    timers.setInterval(Timer::Timer2, 0);
    // Stopped at 60 after the ticks at 25 and 50, so 75 never comes; with no timer running there
    // is no next tick time.
    timers.advance(1000);
    EXPECT_EQ(ticks, (std::vector<Tick>{{25, "Timer2"}, {50, "Timer2"}}));
    EXPECT_EQ(timers.interval(Timer::Timer2), 0);
    EXPECT_FALSE(timers.nextTickTime());
}

// The countdown and the clock both tick on whole seconds; the one started last comes last.
TEST_F(VirtualTimersTest, TicksOfOneMillisecondComeInTheOrderTheirTimersWereLastStarted)
{
    timers.setInterval(Timer::Timer5, 500);
    timers.setInterval(Timer::Timer1_0, 250);
    timers.setInterval(Timer::Timer3, 1000);
    timers.advance(500);
    // At 500 Timer5 ticks before Timer1_0, both started at 0 with Timer5 first; restarted here,
    // Timer5 is due at 1000 as the latest start, so it ticks there after Timer1_0 and Timer3.
    timers.setInterval(Timer::Timer5, 500);  // restarted: now the latest start
    timers.advance(500);
    EXPECT_EQ(ticks, (std::vector<Tick>{{250, "Timer1(0)"},
                                        {500, "Timer5"},
                                        {500, "Timer1(0)"},
                                        {750, "Timer1(0)"},
                                        {1000, "Timer1(0)"},
                                        {1000, "Timer3"},
                                        {1000, "Timer5"}}));
}

TEST_F(VirtualTimersTest, TimerStartedInAHandlerTicksOnlyAfterTheHandlerAndOneIntervalLater)
{
    // The handler stops Timer1_0 and starts Timer1_1 at 30, so Timer1_1 ticks at 60 and 90; the
    // count checked inside shows no tick came during the handler.
    onTick = [this](Timer timer) {
        if (timer == Timer::Timer1_0) {
            timers.setInterval(Timer::Timer1_0, 0);
            timers.setInterval(Timer::Timer1_1, 30);
            EXPECT_EQ(ticks.size(), 1u) << "no tick may come inside the handler";
        }
    };
    timers.setInterval(Timer::Timer1_0, 30);
    timers.advance(90);
    EXPECT_EQ(ticks, (std::vector<Tick>{{30, "Timer1(0)"}, {60, "Timer1(1)"}, {90, "Timer1(1)"}}));
}

TEST_F(VirtualTimersTest, HandlerThatStopsAnotherTimerDueInTheSameMillisecondPreventsItsTick)
{
    onTick = [this](Timer timer) {
        // Both are due at 1000; Timer4 was started first, so it ticks first and stops Timer5
        // before its turn.
        if (timer == Timer::Timer4)
            timers.setInterval(Timer::Timer5, 0);
    };
    timers.setInterval(Timer::Timer4, 1000);
    timers.setInterval(Timer::Timer5, 1000);
    timers.advance(1000);
    EXPECT_EQ(ticks, (std::vector<Tick>{{1000, "Timer4"}}));
}

TEST_F(VirtualTimersTest, OneShotTimerThatStopsItselfTicksOnce)
{
    onTick = [this](Timer timer) { timers.setInterval(timer, 0); };
    timers.setInterval(Timer::Timer3, 1000);
    // The first tick stops the timer, so 10 seconds bring only one tick.
    timers.advance(10'000);
    EXPECT_EQ(ticks, (std::vector<Tick>{{1000, "Timer3"}}));
}

TEST_F(VirtualTimersTest, HandlerSeesTheTimeOfItsTickAndTheClockEndsAtTheTarget)
{
    std::vector<std::int64_t> seen;
    onTick = [&](Timer) { seen.push_back(timers.now()); };
    timers.setInterval(Timer::Timer2, 25);
    timers.advance(80);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{25, 50, 75}));
    EXPECT_EQ(timers.now(), 80);
    // The clock stands at 80 and the next tick is booked at 100.
    EXPECT_EQ(timers.nextTickTime(), 100);
}

TEST_F(VirtualTimersTest, ErrorInAHandlerLeavesTheClockAtThatTick)
{
    onTick = [](Timer) { throw std::runtime_error("handler failed"); };
    timers.setInterval(Timer::Timer5, 1000);
    // The handler's exception leaves advance at the first tick, with Timer5 already booked again
    // for 2000.
    EXPECT_THROW(timers.advance(5000), std::runtime_error);
    EXPECT_EQ(timers.now(), 1000);
    EXPECT_EQ(timers.nextTickTime(), 2000);
}

TEST_F(VirtualTimersTest, RefusesToGoBackOrToAdvanceInsideAHandler)
{
    // A negative step or interval is refused with invalid_argument, advancing from inside a
    // handler with logic_error.
    EXPECT_THROW(timers.advance(-1), std::invalid_argument);
    EXPECT_THROW(timers.setInterval(Timer::Timer2, -25), std::invalid_argument);
    onTick = [this](Timer) { timers.advance(10); };
    timers.setInterval(Timer::Timer2, 25);
    EXPECT_THROW(timers.advance(25), std::logic_error);
}

// The clock's integer must never overflow, however long a script waits: at its last millisecond
// the clock stops with an error, and a timer's tick booked beyond it still fits.
TEST_F(VirtualTimersTest, ClockStopsAtItsLastMillisecondAndRefusesToMovePastItWithoutMoving)
{
    constexpr std::int64_t last = VirtualTimers::lastTime;
    timers.advance(last - 10);
    timers.setInterval(Timer::Timer2, 5);
    // From last - 10 with the largest int interval, Timer3's tick is booked beyond the end, which
    // the int64 clock must still hold.
    timers.setInterval(Timer::Timer3, std::numeric_limits<int>::max());
    // One millisecond past the end is refused before any tick: the tick at last - 5 is not
    // delivered and the clock does not move.
    EXPECT_THROW(timers.advance(11), VirtualClockEnd);
    EXPECT_EQ(timers.now(), last - 10);
    EXPECT_TRUE(ticks.empty());

    // Exactly 10 ms reaches the end, delivering Timer2 at last - 5 and at last.
    timers.advance(10);
    EXPECT_EQ(ticks, (std::vector<Tick>{{last - 5, "Timer2"}, {last, "Timer2"}}));
    EXPECT_EQ(timers.now(), last);
    EXPECT_EQ(timers.nextTickTime(), last + 5);
    // A step of 1 and the largest int64 step are both refused with the same message, and the clock
    // stays at the last millisecond.
    for (const std::int64_t step : {std::int64_t{1}, std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(step);
        try {
            timers.advance(step);
            ADD_FAILURE() << "moved past the last millisecond";
        } catch (const VirtualClockEnd& error) {
            EXPECT_EQ(std::string(error.what()), "the virtual clock ends at " + std::to_string(last)
                                                     + " ms: it cannot move on " + std::to_string(step) + " ms from "
                                                     + std::to_string(last) + " ms");
        }
        EXPECT_EQ(timers.now(), last);
    }
    // A timer started at the end with the largest interval is due later than Timer2, so the next
    // tick stays at last + 5.
    timers.setInterval(Timer::Timer4, std::numeric_limits<int>::max());
    EXPECT_EQ(timers.nextTickTime(), last + 5);
}

} // namespace
} // namespace brindova
