#pragma once

#include <cmath>

namespace brindova {

// Every player plays at -600 hundredths of a decibel, -6 dB, about half the amplitude.
inline constexpr int playerVolumeCentibels = -600;

inline double linearGain(int hundredthsOfDecibel)
{
    return std::pow(10.0, hundredthsOfDecibel / 2000.0);
}

} // namespace brindova
