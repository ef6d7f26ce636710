#pragma once

#include "media/MediaFileLocator.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

class QAudioOutput;
class QMediaPlayer;
class QWidget;

namespace brindova {

class VideoSurface;

// MediaPlayer1: plays a video file on its surface, with its sound, from the moment it is
// opened. Its end of stream is reported once per opened file: when the file has played to
// its end, or when it cannot be played at all (missing, unreadable, no decoder), so that the
// intro always ends. After stop or release nothing more is reported for that file.
class IntroVideoPlayer : public QObject {
public:
    IntroVideoPlayer(MediaFileLocator locator, std::ostream& warnings, double gain,
                     QObject* parent = nullptr);
    ~IntroVideoPlayer() override;

    // The surface the video shows on; made once, as a child of `parent`.
    VideoSurface* createSurface(QWidget* parent);
    VideoSurface* surface() const { return m_surface; }

    void openAndPlay(const std::string& bareName);
    void stop();
    void release();
    // How many times the file is played in all, 0 for without end.
    void setPlayCount(std::int32_t count);
    void setEndOfStreamHandler(std::function<void()> handler);

    QMediaPlayer& mediaPlayer() const { return *m_player; }

private:
    enum class Phase { Idle, Playing, Failing };

    void cannotPlay(const std::string& reason);
    void deliverEnd();

    MediaFileLocator m_locator;
    std::ostream& m_warnings;
    QMediaPlayer* m_player;
    QAudioOutput* m_audio = nullptr;
    VideoSurface* m_surface = nullptr;
    std::function<void()> m_endOfStream;
    std::string m_fileName;
    // Counts the files opened, so that a failure reported late is not taken for a newer file's.
    std::uint64_t m_opening = 0;
    Phase m_phase = Phase::Idle;
};

} // namespace brindova
