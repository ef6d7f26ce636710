#pragma once

#include "core/MediaPlayers.h"

namespace brindova {

class IntroVideoPlayer;
class MediaTrace;
class SoundLibrary;
class SoundMixer;

// The player operations on the real players: MediaPlayer1 is the video player, mp and mp2 are
// voices of the sound mix. No call fails: a file that cannot be played is silent (or, for the
// video, ends at once) and has been reported once on standard error.
class GameMediaPlayers final : public MediaPlayers {
public:
    GameMediaPlayers(IntroVideoPlayer& video, SoundLibrary& sounds, SoundMixer& mixer,
                   const MediaTrace& trace);

    void openAndPlay(Player player, const std::string& fileName) override;
    void stop(Player player) override;
    void setFileName(Player player, const std::string& fileName) override;
    void setRepeatCount(Player player, std::int32_t count) override;

private:
    IntroVideoPlayer& m_video;
    SoundLibrary& m_sounds;
    SoundMixer& m_mixer;
    const MediaTrace& m_trace;
};

} // namespace brindova
