#include "window/QtTimerBank.h"

#include "testsupport/Eventually.h"
#include "testsupport/QtEventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace brindova::test {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when the test moves it, standing for a machine too busy to deliver
// the ticks on time. The bank still sleeps on the real clock, for at most the interval of its
// next tick, so the tests keep to short intervals.
class StalledClock {
public:
    std::chrono::steady_clock::time_point now() const { return m_start + m_elapsed; }
    void moveTo(std::chrono::milliseconds elapsed) { m_elapsed = elapsed; }
    // The clock as the bank reads it, each reading counted.
    QtTimerBank::Clock reader()
    {
        return [this] {
            ++m_readings;
            return now();
        };
    }

    // Moves the clock to `elapsed` and waits until the bank has woken and read it (a timer must
    // run): a tick due by then has been delivered when this returns, and one not yet due has been
    // held back, which no wait of a fixed time could show.
    ::testing::AssertionResult moveAndLetTheBankLook(std::chrono::milliseconds elapsed)
    {
        const std::size_t before = m_readings;
        moveTo(elapsed);
        return eventually("the bank to read the clock", [&] { return m_readings > before; }, 5s, turnTheEventLoop);
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::milliseconds m_elapsed{0};
    std::size_t m_readings = 0;
};

struct Tick {
    Timer timer;
    std::chrono::milliseconds at;
    bool operator==(const Tick&) const = default;
};

void PrintTo(const Tick& tick, std::ostream* out)
{
    *out << nameOf(tick.timer) << " at " << tick.at.count() << " ms";
}

// Records each tick with the stalled clock's time at delivery.
class TickLog {
public:
    explicit TickLog(QtTimerBank& timers, const StalledClock& clock)
    {
        timers.setTickHandler([this, &clock](Timer timer) {
            ticks.push_back({timer, std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - m_origin)});
            if (onTick)
                onTick(timer);
        });
        m_origin = clock.now();
    }

    // Waits for `count` ticks in all; on a stalled clock no further tick can fall due.
    ::testing::AssertionResult waitFor(std::size_t count) const
    {
        return eventually(std::to_string(count) + " ticks", [&] { return ticks.size() >= count; }, 5s, turnTheEventLoop);
    }

    std::vector<Tick> ticks;
    std::function<void(Timer)> onTick;

private:
    std::chrono::steady_clock::time_point m_origin;
};

TEST(QtTimerBankTest, ATimerStartedInAHandlerTicksOnlyAfterTheHandlerReturns)
{
    StalledClock clock;
    QtTimerBank timers(clock.reader());
    TickLog log(timers, clock);
    bool inHandler = false;
    bool tickedInsideAHandler = false;
    log.onTick = [&](Timer timer) {
        tickedInsideAHandler |= inHandler;
        inHandler = true;
        if (timer == Timer::Timer1_0) {
            timers.setInterval(Timer::Timer1_0, 0);
            timers.setInterval(Timer::Timer1_1, 5);
        } else if (timer == Timer::Timer1_1) {
            timers.setInterval(Timer::Timer1_1, 0);
        }
        inHandler = false;
    };
    timers.setInterval(Timer::Timer1_0, 20);
    EXPECT_EQ(timers.interval(Timer::Timer1_0), 20);
    ASSERT_TRUE(clock.moveAndLetTheBankLook(19ms));
    EXPECT_TRUE(log.ticks.empty()) << "a tick before its interval had passed";
    clock.moveTo(20ms);
    ASSERT_TRUE(log.waitFor(1));
    clock.moveTo(25ms);
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_FALSE(tickedInsideAHandler);
    EXPECT_EQ(timers.interval(Timer::Timer1_0), 0);
    EXPECT_EQ(timers.interval(Timer::Timer1_1), 0);

    // Both stopped: a timer started now, long after either would have been due again, ticks next.
    clock.moveTo(10s);
    timers.setInterval(Timer::Timer5, 1);
    clock.moveTo(10001ms);
    ASSERT_TRUE(log.waitFor(3));
    EXPECT_EQ(log.ticks, (std::vector<Tick>{{Timer::Timer1_0, 20ms}, {Timer::Timer1_1, 25ms}, {Timer::Timer5, 10001ms}}));
    timers.stopAll();
}

// Qt merges the ticks of a timer that the thread could not deliver on time; the game clock would
// then run slow on a busy machine. Every tick that fell due comes, in time order across timers.
TEST(QtTimerBankTest, DeliversEveryTickThatFellDueWhileTheThreadWasBusyInTimeOrder)
{
    StalledClock clock;
    QtTimerBank timers(clock.reader());
    TickLog log(timers, clock);
    timers.setInterval(Timer::Timer5, 100);
    timers.setInterval(Timer::Timer1_0, 30);

    // The thread comes back at 239 ms, one millisecond before the eighth tick of Timer1(0): the
    // seven before it and two of Timer5 fell due while it was away, and come, but not the eighth.
    clock.moveTo(239ms);
    ASSERT_TRUE(log.waitFor(9));
    ASSERT_TRUE(clock.moveAndLetTheBankLook(239ms));
    const std::vector<Tick> caughtUp{{Timer::Timer1_0, 239ms}, {Timer::Timer1_0, 239ms}, {Timer::Timer1_0, 239ms},
                                     {Timer::Timer5, 239ms},   {Timer::Timer1_0, 239ms}, {Timer::Timer1_0, 239ms},
                                     {Timer::Timer1_0, 239ms}, {Timer::Timer5, 239ms},   {Timer::Timer1_0, 239ms}};
    EXPECT_EQ(log.ticks, caughtUp);

    ASSERT_TRUE(clock.moveAndLetTheBankLook(240ms));
    ASSERT_TRUE(log.waitFor(10));
    EXPECT_EQ(log.ticks.back(), (Tick{Timer::Timer1_0, 240ms}));
    ASSERT_TRUE(clock.moveAndLetTheBankLook(240ms));
    EXPECT_EQ(log.ticks.size(), 10U);
    timers.stopAll();
}

// A handler that takes long does not push the ticks after it back: the tenth tick of a 100 ms
// timer falls due at 1000 ms however late the ones before it came.
TEST(QtTimerBankTest, LateTicksDoNotShiftTheScheduleOfTheOnesAfterThem)
{
    StalledClock clock;
    QtTimerBank timers(clock.reader());
    TickLog log(timers, clock);
    // Each tick is handled 70 ms after it fell due, and the handler takes 20 ms more.
    int handled = 0;
    log.onTick = [&](Timer) {
        ++handled;
        clock.moveTo(std::chrono::milliseconds(100 * handled + 90));
    };
    timers.setInterval(Timer::Timer5, 100);
    for (int tick = 1; tick <= 9; ++tick) {
        clock.moveTo(std::chrono::milliseconds(100 * tick + 70));
        ASSERT_TRUE(log.waitFor(std::size_t(tick)));
    }
    ASSERT_TRUE(clock.moveAndLetTheBankLook(999ms));
    EXPECT_EQ(log.ticks.size(), 9U) << "the tenth tick came early";
    clock.moveTo(1000ms);
    ASSERT_TRUE(log.waitFor(10));
    EXPECT_EQ(log.ticks.back(), (Tick{Timer::Timer5, 1000ms}));
    timers.stopAll();
}

// A handler stops or restarts timers whose ticks are owed: a stopped timer's owed ticks are
// dropped, a restarted one counts from the moment it was set again.
TEST(QtTimerBankTest, OwedTicksEndWithTheirTimer)
{
    StalledClock clock;
    QtTimerBank timers(clock.reader());
    TickLog log(timers, clock);
    log.onTick = [&](Timer timer) {
        if (timer == Timer::Timer3) {
            timers.setInterval(Timer::Timer3, 0);
            timers.setInterval(Timer::Timer2, 0);
            timers.setInterval(Timer::Timer4, 100);
        }
    };
    timers.setInterval(Timer::Timer3, 50);
    timers.setInterval(Timer::Timer2, 60);
    timers.setInterval(Timer::Timer4, 100);

    clock.moveTo(400ms);
    ASSERT_TRUE(log.waitFor(1));
    clock.moveTo(500ms);
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.ticks, (std::vector<Tick>{{Timer::Timer3, 400ms}, {Timer::Timer4, 500ms}}));
    timers.stopAll();
}

TEST(QtTimerBankTest, RefusesIntervalsATimerCannotTake)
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
