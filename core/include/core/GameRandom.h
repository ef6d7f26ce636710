#pragma once

#include "RandomSource.h"
#include "TimeOfDay.h"

namespace brindova {

// The two operations every draw of the game goes through.
class GameRandom {
public:
    GameRandom(RandomSource& source, TimeOfDay& timeOfDay);

    // A whole number 0 .. n - 1, each equally likely.
    int pickRandom(int n);
    // Stirs the time of day, as a single-precision number, into the source.
    void reseedRandom();

private:
    RandomSource& m_source;
    TimeOfDay& m_timeOfDay;
};

} // namespace brindova
