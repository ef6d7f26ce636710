#include "media/GameMediaHost.h"

#include "GameMediaPlayers.h"
#include "MediaTrace.h"
#include "core/MediaPlayers.h"
#include "media/IntroVideoPlayer.h"
#include "media/SoundLibrary.h"
#include "media/SoundMixer.h"
#include "media/VideoSurface.h"
#include "media/Volume.h"

#include <QCoreApplication>

#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

namespace brindova {

GameMediaHost::GameMediaHost()
    : GameMediaHost(MediaFileLocator::forExecutableIn(
                      QCoreApplication::applicationDirPath().toStdString()),
                  std::cerr)
{
}

GameMediaHost::GameMediaHost(MediaFileLocator locator, std::ostream& warnings,
                         std::chrono::milliseconds soundBuffer)
    : m_trace(std::make_unique<MediaTrace>(std::cerr)),
      m_sounds(std::make_unique<SoundLibrary>(locator, warnings)),
      m_mixer(std::make_unique<SoundMixer>(linearGain(playerVolumeCentibels))),
      m_output(std::make_unique<SoundOutput>(*m_mixer, warnings, soundBuffer)),
      m_video(std::make_unique<IntroVideoPlayer>(std::move(locator), warnings,
                                                 linearGain(playerVolumeCentibels))),
      m_players(std::make_unique<GameMediaPlayers>(*m_video, *m_sounds, *m_mixer, *m_trace))
{
    m_sounds->preload(gameSounds());
    if (m_trace->enabled()) {
        // Told on the sound thread as the sound's first piece goes to the server, which plays
        // it after the stream's latency.
        m_mixer->setStartObserver([trace = m_trace.get(), output = m_output.get()](
                                      Player player, const std::string& name) {
            std::ostringstream note;
            note << "heard-in " << std::fixed << std::setprecision(1)
                 << output->latency().count() / 1000.0 << " ms";
            trace->log(player, "sounds", name, note.str());
        });
        // Told on the sound thread each time the server ran out of the mix to play.
        m_output->setUnderrunObserver([trace = m_trace.get()](std::int64_t count) {
            trace->logOutput("underrun", "total " + std::to_string(count));
        });
        // Told on the sound thread each time the server has taken a new buffer length.
        m_output->setBufferObserver([trace = m_trace.get()](std::chrono::microseconds length) {
            std::ostringstream note;
            note << std::fixed << std::setprecision(1) << length.count() / 1000.0 << " ms";
            trace->logOutput("buffer", note.str());
        });
    }
}

GameMediaHost::~GameMediaHost()
{
    // The sound stream stops before the mix it pulls from goes away.
    m_output.reset();
}

MediaPlayers& GameMediaHost::players()
{
    return *m_players;
}

QWidget* GameMediaHost::createVideoSurface(QWidget* parent)
{
    VideoSurface* surface = m_video->createSurface(parent);
    if (m_trace->enabled()) {
        surface->setFirstFrameObserver(
            [trace = m_trace.get()] { trace->log(Player::MediaPlayer1, "showsFirstFrame", {}); });
    }
    return surface;
}

void GameMediaHost::setEndOfStreamHandler(std::function<void()> handler)
{
    m_video->setEndOfStreamHandler([trace = m_trace.get(), handler = std::move(handler)] {
        trace->log(Player::MediaPlayer1, "endOfStream", {});
        if (handler)
            handler();
    });
}

const std::vector<std::string>& GameMediaHost::gameSounds()
{
    static const std::vector<std::string> sounds(brindova::gameSounds.begin(), brindova::gameSounds.end());
    return sounds;
}

} // namespace brindova
