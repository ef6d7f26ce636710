#pragma once

#include "core/TimeOfDay.h"

#include <cstdint>

namespace brindova {

class VirtualTimers;

// The time of day on the virtual clock: set to a value at some virtual moment, it runs on with
// the clock from there and wraps at midnight.
class VirtualTimeOfDay : public TimeOfDay {
public:
    static constexpr double tenInTheMorning = 36000;

    explicit VirtualTimeOfDay(const VirtualTimers& clock, double secondsAtStart = tenInTheMorning);

    // From the clock's present moment on, the time of day is `secondsSinceMidnight`.
    void set(double secondsSinceMidnight);

    double secondsSinceMidnight() override;

private:
    const VirtualTimers& m_clock;
    double m_seconds;
    std::int64_t m_setAt;
};

} // namespace brindova
