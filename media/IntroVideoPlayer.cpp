/*
 * Wraps a Qt media player so that each opened video reports its end at most once, whether it
 * played through or could not be played. m_phase goes to Playing on openAndPlay, to Failing on the
 * first error, and back to Idle on delivery, stop or release. cannotPlay acts only while Playing,
 * so later errors for the same file are ignored. A failure is delivered through a zero-delay timer
 * tagged with m_opening.
 */
#include "media/IntroVideoPlayer.h"

#include "media/VideoSurface.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace brindova {

IntroVideoPlayer::IntroVideoPlayer(MediaFileLocator locator, std::ostream& warnings, double gain,
                                   QObject* parent)
    : QObject(parent), m_locator(std::move(locator)), m_warnings(warnings),
      m_player(new QMediaPlayer(this))
{
    // Without a sound device the video plays without its sound.
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        m_audio = new QAudioOutput(this);
        // The gain is a linear factor, as QAudioOutput's volume takes it.
        m_audio->setVolume(static_cast<float>(gain));
        m_player->setAudioOutput(m_audio);
    }
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // An EndOfMedia after stop, release or a failure delivers nothing, since the phase
                // is then no longer Playing.
                if (status == QMediaPlayer::EndOfMedia && m_phase == Phase::Playing)
                    deliverEnd();
                else if (status == QMediaPlayer::InvalidMedia)
                    cannotPlay("not a video the player can decode");
            });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { cannotPlay(text.toStdString()); });
}

IntroVideoPlayer::~IntroVideoPlayer()
{
    // Idle first, so that any status change the stop below causes delivers nothing during
    // destruction.
    m_phase = Phase::Idle;
    m_player->stop();
}

VideoSurface* IntroVideoPlayer::createSurface(QWidget* parent)
{
    if (!m_surface) {
        m_surface = new VideoSurface(parent);
        m_player->setVideoSink(m_surface->videoSink());
        // The window owns the surface and may go first.
        connect(m_surface, &QObject::destroyed, this, [this] {
            m_player->setVideoSink(nullptr);
            m_surface = nullptr;
        });
    }
    return m_surface;
}

void IntroVideoPlayer::openAndPlay(const std::string& bareName)
{
    // A new opening number turns any failure timer still pending for the previous file into a
    // no-op.
    ++m_opening;
    m_fileName = bareName;
    m_phase = Phase::Playing;
    if (m_surface)
        m_surface->clear();
    const auto file = m_locator.locate(bareName);
    if (!file) {
        // The previous source is dropped so the old file cannot go on playing, then the failure is
        // reported while the phase is still Playing.
        m_player->setSource(QUrl());
        cannotPlay("no such file beside the game");
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(file->string())));
    m_player->play();
}

void IntroVideoPlayer::stop()
{
    m_phase = Phase::Idle;
    m_player->stop();
}

void IntroVideoPlayer::release()
{
    m_phase = Phase::Idle;
    m_fileName.clear();
    m_player->setSource(QUrl());
}

void IntroVideoPlayer::setPlayCount(std::int32_t count)
{
    // Qt counts loops as plays in all, with Infinite for no end, so a count of 0 maps to Infinite.
    m_player->setLoops(count == 0 ? QMediaPlayer::Infinite : count);
}

void IntroVideoPlayer::setEndOfStreamHandler(std::function<void()> handler)
{
    m_endOfStream = std::move(handler);
}

void IntroVideoPlayer::cannotPlay(const std::string& reason)
{
    if (m_phase != Phase::Playing)
        return;
    m_phase = Phase::Failing;
    m_warnings << "brindova: the video \"" << m_fileName << "\" cannot be played (" << reason
               << "): it ends at once" << std::endl;
    // Reported from the event loop, never from inside the call that opened the file: the
    // handler that opened it must have returned before the end of stream is handled.
    QTimer::singleShot(0, this, [this, opening = m_opening] {
        // If another file was opened before the timer fired, the numbers differ and the stale
        // failure is dropped; after stop or release the phase is Idle and it is dropped too.
        if (opening == m_opening && m_phase == Phase::Failing)
            deliverEnd();
    });
}

void IntroVideoPlayer::deliverEnd()
{
    // Idle before the handler runs, so a handler that opens the next file starts it in a fresh
    // Playing phase.
    m_phase = Phase::Idle;
    if (m_endOfStream)
        m_endOfStream();
}

} // namespace brindova
