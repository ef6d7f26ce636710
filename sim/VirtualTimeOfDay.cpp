/*
 * Derives a time of day from the virtual clock: the last set value plus the time elapsed since it
 * was set, wrapped at midnight.
 */
#include "sim/VirtualTimeOfDay.h"

#include "sim/VirtualTimers.h"

#include <cmath>

namespace brindova {

namespace {
constexpr double secondsPerDay = 86400;
}

VirtualTimeOfDay::VirtualTimeOfDay(const VirtualTimers& clock, double secondsAtStart)
    : m_clock(clock)
    , m_seconds(secondsAtStart)
    , m_setAt(clock.now())
{
}

void VirtualTimeOfDay::set(double secondsSinceMidnight)
{
    m_seconds = secondsSinceMidnight;
    m_setAt = m_clock.now();
}

double VirtualTimeOfDay::secondsSinceMidnight()
{
    // Milliseconds of virtual time converted to seconds.
    const double elapsed = static_cast<double>(m_clock.now() - m_setAt) / 1000.0;
    // Set to 86399 and 2500 ms later: 86399 + 2.5 = 86401.5, which wraps to 1.5.
    return std::fmod(m_seconds + elapsed, secondsPerDay);
}

} // namespace brindova
