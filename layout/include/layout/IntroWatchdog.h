#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

// The intro's watchdog, the same rules for the desktop's video player and the page's: the desktop
// includes it, the page makes one through the binding (newIntroWatchdog()).
namespace brindova::layout {

// Decides when an intro video that should have ended by itself is to be ended: when it has
// made no progress (shown no new frame) for `stallLimit`, or has played `overrunLimit` past its
// own length. Its length is the shorter of what the player reports and what the file's own
// header states: a header that has lost its frame rate makes the player stretch the video's
// frames over a far longer time, one new frame every second, say, which is progress all the same.
// Time is handed in, so the rules can be followed on any clock.
class IntroWatchdog {
public:
    using Clock = std::chrono::milliseconds; // since any fixed moment

    IntroWatchdog(std::chrono::milliseconds stallLimit, std::chrono::milliseconds overrunLimit);

    // A video was opened at `now`; its length, and how many times it plays, are not known yet.
    void start(Clock now);
    // The video showed a new frame, or otherwise moved on.
    void progressed(Clock now);
    // The video's length as the player reports it once it knows; 0 while unknown. `plays` is
    // how many times it plays in all, 0 for without end (it then has no length to overrun).
    void setLength(std::chrono::milliseconds length, int plays);
    // The length the file's header states, 0 for none; kept until the next start.
    void setStatedLength(std::chrono::milliseconds length);

    // Why the video is to be ended at `now`, or nothing while it is fine.
    std::optional<std::string> fault(Clock now) const;

private:
    std::chrono::milliseconds m_stallLimit;
    std::chrono::milliseconds m_overrunLimit;
    Clock m_started{0};
    Clock m_lastProgress{0};
    std::chrono::milliseconds m_length{0};
    std::chrono::milliseconds m_statedLength{0};
    int m_plays = 1;
};

inline IntroWatchdog::IntroWatchdog(std::chrono::milliseconds stallLimit, std::chrono::milliseconds overrunLimit)
    : m_stallLimit(stallLimit), m_overrunLimit(overrunLimit)
{
}

inline void IntroWatchdog::start(Clock now)
{
    m_started = now;
    m_lastProgress = now;
    m_length = std::chrono::milliseconds(0);
    m_statedLength = std::chrono::milliseconds(0);
    m_plays = 1;
}

inline void IntroWatchdog::progressed(Clock now)
{
    m_lastProgress = now;
}

inline void IntroWatchdog::setLength(std::chrono::milliseconds length, int plays)
{
    m_length = length;
    m_plays = plays;
}

inline void IntroWatchdog::setStatedLength(std::chrono::milliseconds length)
{
    m_statedLength = length;
}

inline std::optional<std::string> IntroWatchdog::fault(Clock now) const
{
    if (now - m_lastProgress >= m_stallLimit)
        return "it has shown nothing new for " + std::to_string((now - m_lastProgress).count()) + " ms";
    // The shorter of the lengths known.
    std::chrono::milliseconds length = m_length.count() > 0 ? m_length : m_statedLength;
    if (m_statedLength.count() > 0)
        length = std::min(length, m_statedLength);
    if (length.count() > 0 && m_plays > 0) {
        const auto playingTime = length * m_plays;
        const auto past = now - m_started - playingTime;
        if (past >= m_overrunLimit)
            return "it is still playing " + std::to_string(past.count()) + " ms after the end of its "
                   + std::to_string(playingTime.count()) + " ms";
    }
    return std::nullopt;
}

} // namespace brindova::layout
