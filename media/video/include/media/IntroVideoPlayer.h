#pragma once

#include "layout/MediaLevels.h"
#include "media/IntroWatchdog.h"
#include "media/MediaFileLocator.h"
#include "media/PlayerPipeline.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

class QMediaPlayer;
class QWidget;

namespace brindova {

class VideoSurface;

// MediaPlayer1: plays a video file on its surface, with its sound, from the moment it is
// opened. Its end of stream is reported once per opened file: when the file has played to
// its end, or when it cannot be played at all (missing, unreadable, no decoder), so that the
// intro always ends. After stop or release nothing more is reported for that file.
//
// A watchdog stands in for an end that never comes: a video that shows no new frame for
// `stallLimit` (its position, while it has no surface), or plays on `overrunLimit` past its own
// length (the shorter of the player's and, for an AVI, its main header's), ends with one warning
// as if it had played to its end. An AVI whose header states frames larger than the surface can
// use is refused before it reaches the player, and any other file's are refused by the pipeline
// before they are decoded (IntroPipelineTuning).
//
// The Qt Multimedia player behind it exists only while a file plays: stop and release let go of it,
// with its pipeline, threads and frames, and the surface keeps no frame.
//
// A file opened while its surface has yet to reach the screen is found and checked at once, but
// the player is made and started only on the event loop's turn after the surface's first paint:
// Qt Multimedia's first use and GStreamer's start take a tenth of a second and more, which would
// otherwise keep the window from being shown. Stop and release before then cancel the open, so
// no player is made for it; the watchdog's clocks run from the player's start.
class IntroVideoPlayer : public QObject {
public:
    static constexpr std::chrono::milliseconds defaultStallLimit{layout::introStallLimitMilliseconds};
    static constexpr std::chrono::milliseconds defaultOverrunLimit{layout::introOverrunLimitMilliseconds};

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
    // Applies to the files opened from now on.
    void setProgressLimits(std::chrono::milliseconds stallLimit,
                           std::chrono::milliseconds overrunLimit);

    // The Qt Multimedia player while a file is open, otherwise none.
    QMediaPlayer* mediaPlayer() const { return m_player; }

private:
    enum class Phase { Idle, Playing, Failing };

    void makePlayer();
    void dropPlayer();
    void play(const std::string& path, std::chrono::milliseconds statedLength);
    void surfaceOnScreen();
    void cannotPlay(const std::string& reason);
    void deliverEnd();
    void progressed();
    void watch();
    IntroWatchdog::Clock now() const;

    MediaFileLocator m_locator;
    std::ostream& m_warnings;
    double m_gain;
    QMediaPlayer* m_player = nullptr;
    // Its GStreamer pipeline, taken down before the player is let go of.
    PlayerPipeline m_pipeline;
    VideoSurface* m_surface = nullptr;
    std::function<void()> m_endOfStream;
    std::string m_fileName;
    int m_loops = 1;
    // Counts the files opened, so that a failure reported late is not taken for a newer file's.
    std::uint64_t m_opening = 0;
    Phase m_phase = Phase::Idle;
    // A file found and checked, waiting for the surface's first paint to be played.
    struct WaitingOpen {
        std::string path;
        std::chrono::milliseconds statedLength;
    };
    std::optional<WaitingOpen> m_waiting;

    std::chrono::milliseconds m_stallLimit = defaultStallLimit;
    IntroWatchdog m_watchdog{defaultStallLimit, defaultOverrunLimit};
    QTimer m_watchdogTimer;
    QElapsedTimer m_clock;
    qint64 m_lastPosition = -1;
};

} // namespace brindova
