/*
 * Runs the interval timers on a millisecond clock that moves only through advance. Each slot keeps
 * its interval, its next due time and its start order. A bit mask marks the running slots, and the
 * earliest due timer is cached until setInterval or a tick clears the cache. advance delivers due
 * ticks one at a time through the tick handler, books each timer's next period first, and refuses
 * to be re-entered from a handler.
 */
#include "sim/VirtualTimers.h"

#include <bit>
#include <stdexcept>
#include <string>
#include <utility>

namespace brindova {

namespace {

std::size_t slotOf(Timer timer)
{
    return static_cast<std::size_t>(timer);
}

} // namespace

VirtualTimers::VirtualTimers(TickHandler onTick)
    : m_onTick(std::move(onTick))
{
}

void VirtualTimers::setInterval(Timer timer, int milliseconds)
{
    if (milliseconds < 0)
        throw std::invalid_argument("negative interval " + std::to_string(milliseconds) + " for "
                                    + std::string(nameOf(timer)));
    TimerState& state = m_timers[slotOf(timer)];
    state.interval = milliseconds;
    m_nextDueKnown = false;
    // One bit per timer slot in the running mask.
    const std::uint32_t bit = std::uint32_t{1} << slotOf(timer);
    if (milliseconds > 0) {
        state.due = m_now + milliseconds;
        // Start order breaks ties between equal due times: the timer started earlier ticks first.
        state.startOrder = ++m_starts;
        m_running |= bit;
    } else {
        m_running &= ~bit;
    }
}

int VirtualTimers::interval(Timer timer) const
{
    return m_timers[slotOf(timer)].interval;
}

std::int64_t VirtualTimers::now() const
{
    return m_now;
}

std::optional<Timer> VirtualTimers::nextDue() const
{
    if (!m_nextDueKnown) {
        m_nextDue = searchNextDue();
        m_nextDueKnown = true;
    }
    return m_nextDue;
}

std::optional<Timer> VirtualTimers::searchNextDue() const
{
    std::optional<Timer> first;
    // Visits only the running slots, lowest index first, by clearing the lowest set bit each
    // round.
    for (std::uint32_t running = m_running; running != 0; running &= running - 1) {
        const int index = std::countr_zero(running);
        const TimerState& candidate = m_timers[static_cast<std::size_t>(index)];
        if (first) {
            const TimerState& best = m_timers[slotOf(*first)];
            // Keeps the current best unless the candidate is due sooner, or due at the same time
            // and started earlier. With both due at 800 and start orders 3 and 5, the timer with
            // order 3 wins.
            if (candidate.due > best.due || (candidate.due == best.due && candidate.startOrder > best.startOrder))
                continue;
        }
        first = static_cast<Timer>(index);
    }
    return first;
}

std::optional<std::int64_t> VirtualTimers::nextTickTime() const
{
    if (const std::optional<Timer> timer = nextDue())
        return m_timers[slotOf(*timer)].due;
    return std::nullopt;
}

void VirtualTimers::advance(std::int64_t milliseconds)
{
    if (milliseconds < 0)
        throw std::invalid_argument("the virtual clock cannot go back");
    if (m_advancing)
        throw std::logic_error("a tick handler tried to advance the virtual clock");
    // Compared as a difference, so the sum m_now + milliseconds below cannot overflow.
    if (milliseconds > lastTime - m_now)
        throw VirtualClockEnd("the virtual clock ends at " + std::to_string(lastTime) + " ms: it cannot move on "
                              + std::to_string(milliseconds) + " ms from " + std::to_string(m_now) + " ms");

    // Clears the flag on every exit, including a throw from a tick handler.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_advancing);

    const std::int64_t end = m_now + milliseconds;
    while (const std::optional<Timer> timer = nextDue()) {
        TimerState& state = m_timers[slotOf(*timer)];
        // A tick after the end of this step waits for a later advance.
        if (state.due > end)
            break;
        // Handlers see the clock at the time of their own tick.
        m_now = state.due;
        // The next period is booked before the handler runs, so that a handler that sets the
        // interval again (or to 0) has the last word.
        state.due += state.interval;
        m_nextDueKnown = false;
        m_onTick(*timer);
    }
    // For a timer of 300 ms started at 0, advance(1000) delivers ticks at 300, 600 and 900, leaves
    // the clock at 1000, and the next tick due at 1200.
    m_now = end;
}

} // namespace brindova
