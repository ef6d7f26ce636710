/*
 * Judges whether one play of a video should be ended: no progress for the stall limit, or still
 * playing the overrun limit past its length times its plays. start resets both clocks and lengths,
 * progressed and the setters update them, and fault reads them all and returns the reason as text.
 */
#include "media/IntroWatchdog.h"

#include <algorithm>

namespace brindova {

IntroWatchdog::IntroWatchdog(std::chrono::milliseconds stallLimit, std::chrono::milliseconds overrunLimit)
    : m_stallLimit(stallLimit), m_overrunLimit(overrunLimit)
{
}

void IntroWatchdog::start(Clock now)
{
    m_started = now;
    m_lastProgress = now;
    // Zero stands for a length not yet known.
    m_length = std::chrono::milliseconds(0);
    m_statedLength = std::chrono::milliseconds(0);
    m_plays = 1;
}

void IntroWatchdog::progressed(Clock now)
{
    m_lastProgress = now;
}

void IntroWatchdog::setLength(std::chrono::milliseconds length, int plays)
{
    m_length = length;
    m_plays = plays;
}

void IntroWatchdog::setStatedLength(std::chrono::milliseconds length)
{
    m_statedLength = length;
}

std::optional<std::string> IntroWatchdog::fault(Clock now) const
{
    if (now - m_lastProgress >= m_stallLimit)
        return "it has shown nothing new for " + std::to_string((now - m_lastProgress).count()) + " ms";
    // The shorter of the lengths known.
    std::chrono::milliseconds length = m_length.count() > 0 ? m_length : m_statedLength;
    if (m_statedLength.count() > 0)
        length = std::min(length, m_statedLength);
    // With zero plays or no known length, the overrun check is skipped.
    if (length.count() > 0 && m_plays > 0) {
        const auto playingTime = length * m_plays;
        // For example, a length of 8000 ms, 2 plays and 17000 ms since start leave 1000 ms past.
        const auto past = now - m_started - playingTime;
        if (past >= m_overrunLimit)
            return "it is still playing " + std::to_string(past.count()) + " ms after the end of its "
                   + std::to_string(playingTime.count()) + " ms";
    }
    return std::nullopt;
}

} // namespace brindova
