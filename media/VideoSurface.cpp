#include "media/VideoSurface.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace brindova {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    // The frame is fetched from the sink when painting, never taken from the signal: Qt 6.4's
    // GStreamer backend signals a frame it has already freed when the player stops.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this] {
        m_blank = false;
        update();
    });
}

void VideoSurface::setFirstFrameObserver(std::function<void()> observer)
{
    m_firstFrameObserver = std::move(observer);
}

void VideoSurface::clear()
{
    m_blank = true;
    m_shownFrame = false;
    update();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QVideoFrame frame = m_blank ? QVideoFrame() : m_sink->videoFrame();
    if (!frame.isValid()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QVideoFrame::PaintOptions options;
    options.aspectRatioMode = Qt::IgnoreAspectRatio;
    options.backgroundColor = Qt::black;
    frame.paint(&painter, QRectF(rect()), options);
    if (!m_shownFrame) {
        m_shownFrame = true;
        if (m_firstFrameObserver)
            m_firstFrameObserver();
    }
}

} // namespace brindova
