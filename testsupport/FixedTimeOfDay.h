#pragma once

#include "core/TimeOfDay.h"

namespace brindova::test {

// A time of day that stands still: ten in the morning unless a test chooses another, where the
// seeds drawn from it decide what the test sees.
class FixedTimeOfDay : public TimeOfDay {
public:
    static constexpr double tenInTheMorning = 36000.0;

    explicit FixedTimeOfDay(double seconds = tenInTheMorning) : seconds(seconds) {}
    double secondsSinceMidnight() override { return seconds; }

    double seconds;
};

} // namespace brindova::test
