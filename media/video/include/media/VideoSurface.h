#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class QVideoSink;

namespace brindova {

// The picture of MediaPlayer1: the current video frame stretched over the whole widget, black
// before the first frame. It is an ordinary child widget, stacked like its siblings, and lets
// every mouse event through to what lies beneath, so a click on the video does nothing.
//
// Frames are converted to pictures on the processor, only those that get painted; nothing here
// creates a graphics context.
class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    QVideoSink* videoSink() const { return m_sink; }
    // Told once a frame has been painted for the first time since the last clear.
    void setFirstFrameObserver(std::function<void()> observer);
    // Forgets the frame shown and lets go of the sink's frame, so the surface is black again and
    // holds no video memory.
    void clear();
    // Whether a frame is being shown.
    bool showsFrame() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink;
    QImage m_picture;
    bool m_frameArrived = false;
    bool m_shownFrame = false;
    std::function<void()> m_firstFrameObserver;
};

} // namespace brindova
