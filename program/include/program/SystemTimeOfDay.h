#pragma once

#include "core/TimeOfDay.h"

namespace brindova {

// The local time of day from the system clock, to the millisecond.
class SystemTimeOfDay : public TimeOfDay {
public:
    double secondsSinceMidnight() override;
};

} // namespace brindova
