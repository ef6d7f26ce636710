/*
 * Turns the source's uniform draws into checked indices below n, and reseeds the source from the
 * clock's seconds since midnight.
 */
#include "core/GameRandom.h"

#include "core/InternalFault.h"

#include <cmath>

namespace brindova {

GameRandom::GameRandom(RandomSource& source, TimeOfDay& timeOfDay) : m_source(source), m_timeOfDay(timeOfDay) {}

int GameRandom::pickRandom(int n)
{
    if (n <= 0)
        throw InternalFault("pickRandom of " + std::to_string(n));
    const double u = m_source.nextUniform();
    if (!(u >= 0.0 && u < 1.0))
        throw InternalFault("random value " + std::to_string(u) + " is outside [0, 1)");
    // u = 0.74 and n = 4 give floor(2.96) = 2; since u stays below 1, the index stays below n.
    return checkedIndex(static_cast<int>(std::floor(u * n)), n, "random pick");
}

void GameRandom::reseedRandom()
{
    m_source.reseed(static_cast<float>(m_timeOfDay.secondsSinceMidnight()));
}

} // namespace brindova
