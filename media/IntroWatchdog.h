#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace brindova {

// Decides when an intro video that should have ended by itself is to be ended: when it has
// made no progress (shown no new frame) for `stallLimit`, or has played `overrunLimit` past its
// own length. Time is handed in, so the rules can be followed on any clock.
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

    // Why the video is to be ended at `now`, or nothing while it is fine.
    std::optional<std::string> fault(Clock now) const;

private:
    std::chrono::milliseconds m_stallLimit;
    std::chrono::milliseconds m_overrunLimit;
    Clock m_started{0};
    Clock m_lastProgress{0};
    std::chrono::milliseconds m_length{0};
    int m_plays = 1;
};

} // namespace brindova
