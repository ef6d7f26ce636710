/*
 * Routes each player call to the real player: MediaPlayer1 goes to the intro video player, and
 * every other player goes to its voice in the sound mixer, whose clips come decoded from the sound
 * library. Each call is logged to the trace before it is passed on, so the trace shows the call
 * even when the file then turns out silent.
 */
#include "GameMediaPlayers.h"

#include "MediaTrace.h"
#include "media/IntroVideoPlayer.h"
#include "media/SoundLibrary.h"
#include "media/SoundMixer.h"

namespace brindova {

GameMediaPlayers::GameMediaPlayers(IntroVideoPlayer& video, SoundLibrary& sounds, SoundMixer& mixer,
                               const MediaTrace& trace)
    : m_video(video), m_sounds(sounds), m_mixer(mixer), m_trace(trace)
{
}

void GameMediaPlayers::openAndPlay(Player player, const std::string& fileName)
{
    m_trace.log(player, "openAndPlay", fileName);
    if (player == Player::MediaPlayer1)
        m_video.openAndPlay(fileName);
    else
        m_mixer.play(player, m_sounds.clip(fileName));
}

void GameMediaPlayers::stop(Player player)
{
    m_trace.log(player, "stop", {});
    if (player == Player::MediaPlayer1)
        m_video.stop();
    else
        m_mixer.stop(player);
}

// An empty name closes the file instead of opening one: the video drops its source, while a sound
// voice is only stopped.
void GameMediaPlayers::setFileName(Player player, const std::string& fileName)
{
    m_trace.log(player, "setFileName", fileName);
    // Setting a name opens the file, and a player starts as soon as a file is opened.
    if (!fileName.empty())
        openAndPlay(player, fileName);
    else if (player == Player::MediaPlayer1)
        m_video.release();
    else
        m_mixer.stop(player);
}

void GameMediaPlayers::setRepeatCount(Player player, std::int32_t count)
{
    m_trace.log(player, "setRepeatCount", std::to_string(count));
    if (player == Player::MediaPlayer1)
        m_video.setPlayCount(count);
    else
        m_mixer.setPlayCount(player, count);
}

} // namespace brindova
