#include "core/MixingRandomSource.h"

#include "core/Portable.h"

namespace brindova {

MixingRandomSource::MixingRandomSource(std::uint64_t initialSeed) : m_engine(initialSeed) {}

double MixingRandomSource::nextUniform()
{
    // The top 53 bits make a double in [0, 1) with every value equally likely; 1 is never reached.
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

void MixingRandomSource::reseed(float secondsSinceMidnight)
{
    // The new seed is the engine's next output with the time stirred in: the same time of day
    // twice still leads to two different sequences. Seeding from one word keeps a reseed cheap;
    // the game reseeds after every answer click.
    const std::uint64_t time = bitCast<std::uint32_t>(secondsSinceMidnight);
    m_engine.seed(m_engine() ^ (time * 0x9e3779b97f4a7c15ULL));
}

} // namespace brindova
