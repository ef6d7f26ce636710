#pragma once

#include "window/TimerBank.h"

#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace brindova {

// The timers on the wall clock, ticking on the window's thread. A timer set to T ms at time s
// ticks at s + T, s + 2T, ... for as long as it runs, however late the thread gets to them:
// where Qt would merge the ticks it could not deliver on time, this bank delivers every tick
// that fell due, one event at a time and in time order (ticks due together in the order their
// timers were started), so that 90 ticks of a 1000 ms timer span 90 s on a busy machine too.
class QtTimerBank : public TimerBank {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `now` reads the clock the ticks are due by; the steady clock unless a test brings its own.
    explicit QtTimerBank(Clock now = std::chrono::steady_clock::now);

    void setTickHandler(TickHandler handler) override;
    void setInterval(Timer timer, int milliseconds) override;
    int interval(Timer timer) const override;

private:
    struct Schedule {
        int interval = 0;
        std::chrono::steady_clock::time_point due;
        std::uint64_t startOrder = 0;
    };

    std::optional<Timer> nextDue() const;
    void deliverDueTick();
    void wakeForNextTick();

    Clock m_now;
    std::array<Schedule, timerCount> m_schedules{};
    std::uint64_t m_starts = 0;
    QTimer m_wakeUp;
    bool m_delivering = false;
    TickHandler m_onTick;
};

} // namespace brindova
