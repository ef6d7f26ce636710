#include "media/IntroVideoPlayer.h"

#include "media/AviHeader.h"
#include "media/IntroPipelineTuning.h"
#include "media/PlayerPipeline.h"
#include "media/VideoSurface.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include <algorithm>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace brindova {

#ifdef __GLIBC__
namespace {

// Gives the memory freed so far back to the system as it is deleted: with its parent, once the
// parent's own destructor has run.
class TrimMemoryAtDeletion : public QObject {
public:
    explicit TrimMemoryAtDeletion(QObject* parent) : QObject(parent) {}
    ~TrimMemoryAtDeletion() override { malloc_trim(0); }
};

} // namespace
#endif

IntroVideoPlayer::IntroVideoPlayer(MediaFileLocator locator, std::ostream& warnings, double gain,
                                   QObject* parent)
    : QObject(parent), m_locator(std::move(locator)), m_warnings(warnings), m_gain(gain)
{
    // Before anything of Qt Multimedia's: its first use starts a device monitor.
    tuneIntroPipeline();
    m_clock.start();
    connect(&m_watchdogTimer, &QTimer::timeout, this, [this] { watch(); });
}

IntroVideoPlayer::~IntroVideoPlayer()
{
    // Nothing may reach this object's members once they start to go.
    m_phase = Phase::Idle;
    m_watchdogTimer.stop();
    if (m_surface) {
        disconnect(m_surface, nullptr, this, nullptr);
        disconnect(m_surface->videoSink(), nullptr, this, nullptr);
    }
    dropPlayer();
}

VideoSurface* IntroVideoPlayer::createSurface(QWidget* parent)
{
    if (!m_surface) {
        // Before the surface: its sink brings the first of the video queues.
        tuneIntroPipeline();
        m_surface = new VideoSurface(parent);
        if (m_player)
            m_player->setVideoSink(m_surface->videoSink());
        connect(m_surface->videoSink(), &QVideoSink::videoFrameChanged, this, [this] { progressed(); });
        // The window owns the surface and may go first. QWidget tells of its end while its
        // children, the sink among them, still exist.
        connect(m_surface, &QObject::destroyed, this, [this] {
            if (m_player)
                m_player->setVideoSink(nullptr);
            m_surface = nullptr;
        });
    }
    return m_surface;
}

void IntroVideoPlayer::makePlayer()
{
    if (m_player)
        return;
    m_pipeline = PlayerPipeline([this] { m_player = new QMediaPlayer(this); });
    // Without a sound device the video plays without its sound.
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        auto* audio = new QAudioOutput(m_player);
        audio->setVolume(static_cast<float>(m_gain));
        m_player->setAudioOutput(audio);
    }
    if (m_surface)
        m_player->setVideoSink(m_surface->videoSink());
    m_player->setLoops(m_loops);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia && m_phase == Phase::Playing)
                    deliverEnd();
                else if (status == QMediaPlayer::InvalidMedia)
                    cannotPlay("not a video the player can decode");
            });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { cannotPlay(text.toStdString()); });
}

void IntroVideoPlayer::dropPlayer()
{
    if (!m_player)
        return;
    QMediaPlayer* player = std::exchange(m_player, nullptr);
    disconnect(player, nullptr, this, nullptr);
    // Not stopped: QMediaPlayer::stop waits up to a second on the window's thread for a pipeline
    // that has not started (one that refused its file's frames, say) to settle. Nor left to Qt to
    // take down: to let go of the surface Qt pauses the pipeline and waits for its sinks to show a
    // paused picture, and a sink that holds a frame due later (a video that crawls) asks this
    // thread to show it and waits up to 300 ms for it, while this thread waits for the sink.
    // Taken down first, it waits for nothing; silenced and cut off from the surface, it is
    // deleted whole.
    if (QAudioOutput* audio = player->audioOutput())
        audio->setMuted(true);
    std::exchange(m_pipeline, PlayerPipeline()).takeDown();
    player->setVideoSink(nullptr);
#ifdef __GLIBC__
    // The decoded frames were freed on the pipeline's threads, into arenas that glibc keeps
    // mapped; without this they would stay resident for the rest of the run. A child of the
    // player, for the player's destructor disconnects its own signals, `destroyed` among them.
    new TrimMemoryAtDeletion(player);
#endif
    // Not deleted here: the call may come from inside one of the player's own signals.
    player->deleteLater();
}

void IntroVideoPlayer::openAndPlay(const std::string& bareName)
{
    ++m_opening;
    m_fileName = bareName;
    m_phase = Phase::Playing;
    if (m_surface)
        m_surface->clear();
    const MediaFileLocator::Found found = m_locator.find(bareName);
    if (!found.file) {
        dropPlayer();
        cannotPlay(found.fault);
        return;
    }
    const std::optional<AviMainHeader> header = readAviMainHeader(*found.file);
    if (header && (header->width > unsigned(largestFrameWidth) || header->height > unsigned(largestFrameHeight))) {
        dropPlayer();
        cannotPlay("frames of " + std::to_string(header->width) + " × " + std::to_string(header->height)
                   + " pixels, larger than the intro can show (" + std::to_string(largestFrameWidth) + " × "
                   + std::to_string(largestFrameHeight) + ")");
        return;
    }
    makePlayer();
    m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(found.file->string())));
    m_watchdog.start(now());
    m_watchdog.setStatedLength(header ? header->length : std::chrono::milliseconds(0));
    m_lastPosition = -1;
    m_watchdogTimer.start(std::clamp(m_stallLimit / 8, std::chrono::milliseconds(10),
                                     std::chrono::milliseconds(500)));
    m_player->play();
}

// Nothing plays a stopped file again but a new open, so stopping lets go of the player at once.
void IntroVideoPlayer::stop()
{
    m_phase = Phase::Idle;
    m_watchdogTimer.stop();
    dropPlayer();
}

void IntroVideoPlayer::release()
{
    m_phase = Phase::Idle;
    m_watchdogTimer.stop();
    m_fileName.clear();
    dropPlayer();
    if (m_surface)
        m_surface->clear();
}

void IntroVideoPlayer::setPlayCount(std::int32_t count)
{
    m_loops = count == 0 ? QMediaPlayer::Infinite : count;
    if (m_player)
        m_player->setLoops(m_loops);
}

void IntroVideoPlayer::setEndOfStreamHandler(std::function<void()> handler)
{
    m_endOfStream = std::move(handler);
}

void IntroVideoPlayer::setProgressLimits(std::chrono::milliseconds stallLimit,
                                         std::chrono::milliseconds overrunLimit)
{
    m_stallLimit = stallLimit;
    m_watchdog = IntroWatchdog(stallLimit, overrunLimit);
}

void IntroVideoPlayer::cannotPlay(const std::string& reason)
{
    if (m_phase != Phase::Playing)
        return;
    m_phase = Phase::Failing;
    m_watchdogTimer.stop();
    m_warnings << "brindova: the video \"" << m_fileName << "\" cannot be played (" << reason
               << "): it ends at once" << std::endl;
    // Reported from the event loop, never from inside the call that opened the file: the
    // handler that opened it must have returned before the end of stream is handled.
    QTimer::singleShot(0, this, [this, opening = m_opening] {
        if (opening == m_opening && m_phase == Phase::Failing)
            deliverEnd();
    });
}

void IntroVideoPlayer::deliverEnd()
{
    m_phase = Phase::Idle;
    m_watchdogTimer.stop();
    if (m_endOfStream)
        m_endOfStream();
}

IntroWatchdog::Clock IntroVideoPlayer::now() const
{
    return IntroWatchdog::Clock(m_clock.elapsed());
}

void IntroVideoPlayer::progressed()
{
    if (m_phase == Phase::Playing)
        m_watchdog.progressed(now());
}

// Progress is a new frame: the pipeline's clock, and with it the position, runs on while a
// video with broken timing shows nothing new. Only without a surface, when no frame comes at
// all, does the position stand for progress. The end comes from the event loop like the
// player's own.
void IntroVideoPlayer::watch()
{
    if (m_phase != Phase::Playing || !m_player) {
        m_watchdogTimer.stop();
        return;
    }
    const qint64 position = m_player->position();
    if (!m_surface && position != m_lastPosition)
        progressed();
    m_lastPosition = position;
    m_watchdog.setLength(std::chrono::milliseconds(m_player->duration()), m_loops < 0 ? 0 : m_loops);
    const std::optional<std::string> fault = m_watchdog.fault(now());
    if (!fault)
        return;
    m_warnings << "brindova: the video \"" << m_fileName << "\" stalls (" << *fault
               << "): it ends here" << std::endl;
    deliverEnd();
}

} // namespace brindova
