#include "window/QtTimerBank.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace brindova {

namespace {

std::size_t slotOf(Timer timer)
{
    return static_cast<std::size_t>(timer);
}

} // namespace

QtTimerBank::QtTimerBank(Clock now) : m_now(std::move(now))
{
    m_wakeUp.setSingleShot(true);
    m_wakeUp.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_wakeUp, &QTimer::timeout, [this] { deliverDueTick(); });
}

void QtTimerBank::setTickHandler(TickHandler handler)
{
    m_onTick = std::move(handler);
}

void QtTimerBank::setInterval(Timer timer, int milliseconds)
{
    checkInterval(timer, milliseconds);
    Schedule& schedule = m_schedules.at(slotOf(timer));
    schedule.interval = milliseconds;
    if (milliseconds > 0) {
        schedule.due = m_now() + std::chrono::milliseconds(milliseconds);
        schedule.startOrder = ++m_starts;
    }
    wakeForNextTick();
}

int QtTimerBank::interval(Timer timer) const
{
    return m_schedules.at(slotOf(timer)).interval;
}

std::optional<Timer> QtTimerBank::nextDue() const
{
    std::optional<Timer> first;
    for (int index = 0; index < timerCount; ++index) {
        const Schedule& candidate = m_schedules[static_cast<std::size_t>(index)];
        if (candidate.interval <= 0)
            continue;
        if (first) {
            const Schedule& best = m_schedules[slotOf(*first)];
            if (candidate.due > best.due || (candidate.due == best.due && candidate.startOrder > best.startOrder))
                continue;
        }
        first = static_cast<Timer>(index);
    }
    return first;
}

// One tick per wake-up: between two ticks that are both overdue the event loop runs, so the
// window repaints and takes its clicks in between, and no tick is ever handled inside another
// handler, not even inside a nested event loop that a handler might run.
void QtTimerBank::deliverDueTick()
{
    if (m_delivering)
        return;
    const std::optional<Timer> timer = nextDue();
    if (!timer)
        return;
    Schedule& schedule = m_schedules[slotOf(*timer)];
    // Woken up to a millisecond early (see wakeForNextTick): the rest is slept out here.
    const auto early = schedule.due - m_now();
    if (early > std::chrono::milliseconds(0) && early < std::chrono::milliseconds(1))
        std::this_thread::sleep_for(early);
    if (schedule.due > m_now()) {
        wakeForNextTick();
        return;
    }
    // The next tick is booked from the due time, not from now, so late ticks do not shift the
    // ones after them; and it is booked before the handler runs, so that a handler that sets
    // the interval again (or to 0) has the last word.
    schedule.due += std::chrono::milliseconds(schedule.interval);
    m_delivering = true;
    struct Done {
        QtTimerBank& bank;
        ~Done()
        {
            bank.m_delivering = false;
            bank.wakeForNextTick();
        }
    } done{*this};
    if (m_onTick)
        m_onTick(*timer);
}

void QtTimerBank::wakeForNextTick()
{
    if (m_delivering)
        return;
    const std::optional<Timer> timer = nextDue();
    if (!timer) {
        m_wakeUp.stop();
        return;
    }
    const auto wait = m_schedules[slotOf(*timer)].due - m_now();
    // Qt's timers take whole milliseconds. Rounded up, the wait would bring every tick up to a
    // millisecond late (half a millisecond on average); rounded down, the tick wakes up to a
    // millisecond early and deliverDueTick sleeps out the rest, as precisely as the system sleeps.
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(wait).count();
    m_wakeUp.start(static_cast<int>(std::max<std::int64_t>(0, milliseconds)));
}

} // namespace brindova
