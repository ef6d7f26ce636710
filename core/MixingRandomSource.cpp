#include "MixingRandomSource.h"

#include <bit>

namespace brindova {

MixingRandomSource::MixingRandomSource(std::uint64_t initialSeed) : m_engine(initialSeed) {}

double MixingRandomSource::nextUniform()
{
    // The top 53 bits make a double in [0, 1) with every value equally likely; 1 is never reached.
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

void MixingRandomSource::reseed(float secondsSinceMidnight)
{
    const std::uint64_t state = m_engine();
    std::seed_seq seed{
        static_cast<std::uint32_t>(state),
        static_cast<std::uint32_t>(state >> 32),
        std::bit_cast<std::uint32_t>(secondsSinceMidnight),
    };
    m_engine.seed(seed);
}

} // namespace brindova
