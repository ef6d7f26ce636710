#pragma once

#include "MersenneTwister64.h"
#include "RandomSource.h"

#include <cstdint>

namespace brindova {

// The game's random source: a Mersenne Twister whose reseed stirs the time of day into a seed
// taken from the engine's own output, so the sequence never restarts from a fixed point.
class MixingRandomSource : public RandomSource {
public:
    explicit MixingRandomSource(std::uint64_t initialSeed = 0x6272696e646f7661);

    double nextUniform() override;
    void reseed(float secondsSinceMidnight) override;

private:
    MersenneTwister64 m_engine;
};

} // namespace brindova
