#pragma once

#include "RandomSource.h"

#include <cstdint>
#include <random>

namespace brindova {

// The game's random source: a Mersenne Twister whose reseed stirs the time of day into a seed
// taken from the engine's own output, so the sequence never restarts from a fixed point.
class MixingRandomSource : public RandomSource {
public:
    explicit MixingRandomSource(std::uint64_t initialSeed = 0x6272696e646f7661);

    double nextUniform() override;
    void reseed(float secondsSinceMidnight) override;

private:
    std::mt19937_64 m_engine;
};

} // namespace brindova
