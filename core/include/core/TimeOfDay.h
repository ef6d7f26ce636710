#pragma once

namespace brindova {

// The time of day, the one outside input the random source is seeded from.
class TimeOfDay {
public:
    virtual ~TimeOfDay() = default;
    virtual double secondsSinceMidnight() = 0;
};

} // namespace brindova
