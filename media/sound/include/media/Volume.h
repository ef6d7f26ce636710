#pragma once

#include "layout/MediaLevels.h"

namespace brindova {

// Every player plays at -600 hundredths of a decibel, -6 dB, about half the amplitude; the page's
// players read the same number.
using layout::playerVolumeCentibels;
using layout::linearGain;

} // namespace brindova
