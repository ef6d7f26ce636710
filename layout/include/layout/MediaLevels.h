#pragma once

#include <cmath>

// The players' level and the intro's limits, the same for the desktop's players and the page's:
// the desktop's sound and video stacks read them here, the page through the binding
// (mediaLevels()).

namespace brindova::layout {

// Every player plays at -600 hundredths of a decibel, -6 dB, about half the amplitude.
inline constexpr int playerVolumeCentibels = -600;

// The linear factor of a level in hundredths of a decibel, by which every sample is multiplied.
inline double linearGain(int hundredthsOfDecibel)
{
    return std::pow(10.0, hundredthsOfDecibel / 2000.0);
}

// An intro that shows no new frame for this long has stalled, and ends.
inline constexpr int introStallLimitMilliseconds = 4000;

// An intro still playing this long past its own length ends.
inline constexpr int introOverrunLimitMilliseconds = 5000;

} // namespace brindova::layout
