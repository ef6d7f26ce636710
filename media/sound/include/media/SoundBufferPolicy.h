#pragma once

#include <chrono>
#include <optional>

namespace brindova {

// How much sound the stream keeps queued at the server. On a quiet machine the short base length
// keeps every sound close to its call; when the machine gets too busy to refill the stream in
// time and the server runs dry (an underrun), the buffer doubles, so that a stall of twice the
// length is bridged next time, up to a cap; after a calm spell with no underrun it halves, back
// towards its base length. Doubling reaches a length that bridges a long stall in few underruns
// (40, 80, 160, 200 ms), where steps of 20 ms took eight. A shrink that an underrun follows
// within one calm spell was too early: the calm spell before the next shrink is then twice as
// long, up to `longestCalmSpell`; once the buffer is back at its base length, the calm spell is
// back at its first length too.
//
// A plain policy on a clock passed in; the sound output carries out the lengths it returns.
class SoundBufferPolicy {
public:
    using Clock = std::chrono::steady_clock;
    using Length = std::chrono::milliseconds;

    struct Settings {
        Length base{40};
        // On two cores that other work keeps busy, a real-time client of the server needs about
        // 200 ms of buffer to go without underruns (docs/measurements.md); longer would delay
        // every sound further (a sound is heard up to a buffer's length after its call) for
        // stalls that no buffer bridges.
        Length cap{200};
        // Underruns this soon after a growth come from the same busy spell, before the server
        // has taken the new length: they grow the buffer no further.
        Length settle{1000};
        Length calmSpell{60000};
        Length longestCalmSpell{480000};
    };

    explicit SoundBufferPolicy(Clock::time_point now) : SoundBufferPolicy(now, Settings{}) {}
    SoundBufferPolicy(Clock::time_point now, Settings settings);

    Length length() const { return m_length; }
    Length baseLength() const { return m_settings.base; }

    // The server ran dry at `now`: the new length if the buffer grows.
    std::optional<Length> underrun(Clock::time_point now);
    // Asked now and then while the stream is in use: the new length if the buffer shrinks.
    std::optional<Length> check(Clock::time_point now);

private:
    Settings m_settings;
    Length m_length;
    Length m_calmSpell;
    // The last underrun, or the last change of length; a calm spell counts from it.
    Clock::time_point m_calmSince;
    std::optional<Clock::time_point> m_grownAt;
    std::optional<Clock::time_point> m_shrunkAt;
};

} // namespace brindova
