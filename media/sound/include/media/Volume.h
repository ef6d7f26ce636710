#pragma once

#include "layout/MediaLevels.h"

#include <cmath>

namespace brindova {

// Every player plays at -600 hundredths of a decibel, -6 dB, about half the amplitude; the page's
// players read the same number.
using layout::playerVolumeCentibels;

inline double linearGain(int hundredthsOfDecibel)
{
    return std::pow(10.0, hundredthsOfDecibel / 2000.0);
}

} // namespace brindova
