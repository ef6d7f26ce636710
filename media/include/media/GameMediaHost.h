#pragma once

#include "media/MediaFileLocator.h"
#include "media/SoundOutput.h"
#include "window/MediaHost.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace brindova {

class GameMediaPlayers;
class IntroVideoPlayer;
class MediaTrace;
class SoundLibrary;
class SoundMixer;

// The game's three players. The five sounds are decoded in the background from when the host is
// made and play from memory through one sound stream, corked while nothing sounds; the intro
// video plays through Qt Multimedia's QMediaPlayer on a surface of its own. Needs a QApplication.
class GameMediaHost final : public MediaHost {
public:
    // The media of the running game: found beside its executable or in its installed data
    // folder; warnings go to standard error.
    GameMediaHost();
    GameMediaHost(MediaFileLocator locator, std::ostream& warnings,
                std::chrono::milliseconds soundBuffer = SoundOutput::defaultBufferLength);
    ~GameMediaHost() override;

    MediaPlayers& players() override;
    QWidget* createVideoSurface(QWidget* parent) override;
    void setEndOfStreamHandler(std::function<void()> handler) override;

    // The sounds the game plays, decoded at start-up.
    static const std::vector<std::string>& gameSounds();

    IntroVideoPlayer& video() const { return *m_video; }
    SoundMixer& mixer() const { return *m_mixer; }
    SoundOutput& soundOutput() const { return *m_output; }

private:
    std::unique_ptr<MediaTrace> m_trace;
    std::unique_ptr<SoundLibrary> m_sounds;
    std::unique_ptr<SoundMixer> m_mixer;
    std::unique_ptr<SoundOutput> m_output;
    std::unique_ptr<IntroVideoPlayer> m_video;
    std::unique_ptr<GameMediaPlayers> m_players;
};

} // namespace brindova
