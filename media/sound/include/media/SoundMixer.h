#pragma once

#include "core/Controls.h"
#include "media/SoundClip.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace brindova {

// The sound players as voices of one mix: each plays one clip at a time, a new one replacing
// the old from its first frame, and a clip repeats in memory, the last frame of one pass
// followed directly by the first frame of the next. The sound output pulls the mix, possibly
// from a thread of its own, so every call is locked.
class SoundMixer {
public:
    // `gain` is the linear factor applied to every voice.
    explicit SoundMixer(double gain);

    // Plays `clip` from its start on `player`; a null clip silences the player.
    void play(Player player, std::shared_ptr<const SoundClip> clip);
    void stop(Player player);
    // How many times a clip is played in all, 0 for without end; it holds for the clip playing
    // now and for those that follow. Starts at 1.
    void setPlayCount(Player player, std::int32_t count);
    bool isSounding(Player player) const;

    // Writes `frameCount` interleaved stereo frames of the mix, silence where nothing plays;
    // returns whether any player sounded in them. Called on the sound stream's thread, which asks
    // for real-time priority: it allocates nothing and copies no name, and the start observer is
    // looked at only when a clip starts.
    bool render(std::int16_t* out, std::size_t frameCount);

    // Blocks until a player sounds or `stop` is requested; returns true for the sound, false
    // for the stop, also when both hold. Lets the sound output rest while the game is silent.
    bool waitForSound(std::stop_token stop);

    // How many threads are asleep in waitForSound or waitForPlay, waiting to be woken: one that
    // found its condition at once is never counted.
    std::size_t sleepers() const;

    // How many clips have been played so far (silencing a player with a null clip is no play).
    std::uint64_t plays() const;
    // Blocks until a clip is played after the first `plays` ones or `stop` is requested;
    // returns true for the play, false for the stop, also when both hold. Lets the sound output
    // that lost its server try again only for a new sound, not for one still looping.
    bool waitForPlay(std::stop_token stop, std::uint64_t plays);

    // Told, outside the lock, when a clip's first frame has gone into the mix; on the sound
    // stream's thread, so it should be brief.
    using StartObserver = std::function<void(Player, const std::string& clipName)>;
    void setStartObserver(StartObserver observer);

private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        std::size_t position = 0;
        std::int32_t passesDone = 0;
        std::int32_t playCount = 1;
    };
    static constexpr std::size_t voiceCount = 3;
    // A request is mixed in pieces of at most this many frames, in a buffer made once.
    static constexpr std::size_t pieceFrames = 2048;

    Voice& voice(Player player) { return m_voices.at(static_cast<std::size_t>(player)); }
    // Adds up to `frameCount` frames of the voice into `mix`.
    static void mixVoice(Voice& voice, std::int32_t* mix, std::size_t frameCount);
    // Mixes `frameCount` frames, at most pieceFrames, into `out`; holds the lock.
    void renderPiece(std::int16_t* out, std::size_t frameCount);
    bool anySounding() const;

    const double m_gain;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_soundStarted;
    std::array<Voice, voiceCount> m_voices;
    std::uint64_t m_plays = 0;
    std::size_t m_sleepers = 0;
    // The voices' sum before the gain, for one piece of a request.
    std::vector<std::int32_t> m_mix;
    // Shared with a render that is telling it while a new one is set.
    std::shared_ptr<const StartObserver> m_startObserver;
};

} // namespace brindova
