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
//
// The sink is made when it is first asked for, not with the surface: the first sink starts Qt
// Multimedia and GStreamer (its registry, its device monitor), a tenth of a second and more that
// would otherwise pass before the window is first shown.
class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    // The sink the player hands its frames to, made at the first call.
    QVideoSink* videoSink();
    // Told once a frame has been painted for the first time since the last clear.
    void setFirstFrameObserver(std::function<void()> observer);
    // Told on the window's thread each time the sink has a new frame.
    void setFrameObserver(std::function<void()> observer);
    // Told once, when the surface has been painted for the first time: its window is on screen.
    void setFirstPaintObserver(std::function<void()> observer);
    bool painted() const { return m_painted; }
    // Forgets the frame shown and lets go of the sink's frame, so the surface is black again and
    // holds no video memory.
    void clear();
    // Whether a frame is being shown.
    bool showsFrame() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink = nullptr;
    QImage m_picture;
    bool m_frameArrived = false;
    bool m_shownFrame = false;
    bool m_painted = false;
    std::function<void()> m_firstFrameObserver;
    std::function<void()> m_frameObserver;
    std::function<void()> m_firstPaintObserver;
};

} // namespace brindova
