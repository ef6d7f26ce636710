#include "media/VideoSurface.h"

#include <QPainter>
#include <QVideoSink>

namespace brindova {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        update();
    });
}

void VideoSurface::setFirstFrameObserver(std::function<void()> observer)
{
    m_firstFrameObserver = std::move(observer);
}

void VideoSurface::clear()
{
    m_frame = QVideoFrame();
    m_shownFrame = false;
    update();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_frame.isValid()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QVideoFrame::PaintOptions options;
    options.aspectRatioMode = Qt::IgnoreAspectRatio;
    options.backgroundColor = Qt::black;
    m_frame.paint(&painter, QRectF(rect()), options);
    if (!m_shownFrame) {
        m_shownFrame = true;
        if (m_firstFrameObserver)
            m_firstFrameObserver();
    }
}

} // namespace brindova
