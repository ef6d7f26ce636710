#include "media/VideoSurface.h"

#include "media/IntroPipelineTuning.h"
#include "media/VideoFrameImage.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

namespace brindova {

namespace {

// The first sink starts Qt Multimedia's device monitor: the pipeline's tuning comes first.
QVideoSink* makeSink(QObject* parent)
{
    tuneIntroPipeline();
    return new QVideoSink(parent);
}

} // namespace

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent), m_sink(makeSink(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    // The frame is fetched from the sink when painting, never taken from the signal: Qt 6.4's
    // GStreamer backend signals a frame it has already freed when the player stops.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this] {
        m_frameArrived = true;
        update();
    });
}

VideoSurface::~VideoSurface()
{
    // The sink is a child and outlives this destructor: QWidget's tells the world it is going,
    // and a player that lets go of the sink then hands it one last, empty frame. That frame
    // must find no connection to the members that are gone by then.
    disconnect(m_sink, nullptr, this, nullptr);
}

void VideoSurface::setFirstFrameObserver(std::function<void()> observer)
{
    m_firstFrameObserver = std::move(observer);
}

void VideoSurface::clear()
{
    {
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
