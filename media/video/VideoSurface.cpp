#include "media/VideoSurface.h"

#include "media/IntroPipelineTuning.h"
#include "media/VideoFrameImage.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

namespace brindova {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
}

VideoSurface::~VideoSurface()
{
    // The sink is a child and outlives this destructor: QWidget's tells the world it is going,
    // and a player that lets go of the sink then hands it one last, empty frame. That frame
    // must find no connection to the members that are gone by then.
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
}

QVideoSink* VideoSurface::videoSink()
{
    if (!m_sink) {
        // The first sink starts Qt Multimedia's device monitor: the pipeline's tuning comes first.
        tuneIntroPipeline();
        m_sink = new QVideoSink(this);
        // The frame is fetched from the sink when painting, never taken from the signal: Qt 6.4's
        // GStreamer backend signals a frame it has already freed when the player stops.
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this] {
            m_frameArrived = true;
            update();
            if (m_frameObserver)
                m_frameObserver();
        });
    }
    return m_sink;
}

void VideoSurface::setFirstFrameObserver(std::function<void()> observer)
{
    m_firstFrameObserver = std::move(observer);
}

void VideoSurface::setFrameObserver(std::function<void()> observer)
{
    m_frameObserver = std::move(observer);
}

void VideoSurface::setFirstPaintObserver(std::function<void()> observer)
{
    m_firstPaintObserver = std::move(observer);
}

void VideoSurface::clear()
{
    if (m_sink) {
        const QSignalBlocker quiet(m_sink);
        m_sink->setVideoFrame(QVideoFrame());
    }
    m_frameArrived = false;
    m_picture = QImage();
    m_shownFrame = false;
    update();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    if (!m_painted) {
        m_painted = true;
        if (m_firstPaintObserver)
            m_firstPaintObserver();
    }
    if (m_frameArrived) {
        m_frameArrived = false;
        m_picture = imageOfVideoFrame(m_sink->videoFrame(), std::move(m_picture));
    }
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // At a whole multiple of the frame's size every pixel is simply repeated; anything else is
    // smoothed.
    const qreal scale = width() * devicePixelRatioF() / m_picture.width();
    if (scale != std::round(scale))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_picture);
    if (!m_shownFrame) {
        m_shownFrame = true;
        if (m_firstFrameObserver)
            m_firstFrameObserver();
    }
}

} // namespace brindova
