#pragma once

#include "core/Controls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

namespace brindova {

// A move of the virtual clock past its last millisecond; the message says how far it went.
class VirtualClockEnd : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// The ten interval timers on a virtual clock, with the semantics of the real ones: a timer set
// to a positive interval T at time s ticks at s + T, s + 2T, ... until it is set again (a new
// positive interval restarts the period from that moment) or set to 0. Ticks due at the same
// millisecond come in the order in which their timers were last started. A timer started or
// stopped inside a tick handler takes effect from then on: it never ticks inside the handler.
class VirtualTimers {
public:
    using TickHandler = std::function<void(Timer)>;

    // The clock's last millisecond, some 292 million years on: early enough that a timer started
    // then still has its tick, one interval later, within the clock's integer.
    static constexpr std::int64_t lastTime =
        std::numeric_limits<std::int64_t>::max() - std::numeric_limits<int>::max();

    explicit VirtualTimers(TickHandler onTick);

    void setInterval(Timer timer, int milliseconds);
    int interval(Timer timer) const;

    // Milliseconds since the clock started.
    std::int64_t now() const;

    // Moves the clock on by `milliseconds`, delivering every tick that falls due, in time order.
    // While a tick is handled, now() is the time of that tick. A handler may set intervals but
    // must not advance the clock itself. Throws VirtualClockEnd, and moves nothing, for a move
    // past lastTime.
    void advance(std::int64_t milliseconds);

    // The time of the next tick of any running timer, or nothing while all are stopped.
    std::optional<std::int64_t> nextTickTime() const;

private:
    struct TimerState {
        int interval = 0;
        std::int64_t due = 0;          // the time of the next tick while the interval is positive
        std::uint64_t startOrder = 0;  // later starts tick later within one millisecond
    };

    // The running timer whose tick comes first, if any.
    std::optional<Timer> nextDue() const;
    std::optional<Timer> searchNextDue() const;

    TickHandler m_onTick;
    std::array<TimerState, timerCount> m_timers{};
    // Bit i set while timer i runs: the search for the next tick looks at the running timers only,
    // seldom more than two.
    std::uint32_t m_running = 0;
    // The answer of the last search, kept until a timer is set or ticks: a player asks for the
    // next tick before every step of the clock.
    mutable std::optional<Timer> m_nextDue;
    mutable bool m_nextDueKnown = false;
    std::int64_t m_now = 0;
    std::uint64_t m_starts = 0;
    bool m_advancing = false;
};

} // namespace brindova
