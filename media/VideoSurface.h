#pragma once

#include <QWidget>

#include <functional>

class QVideoSink;

namespace brindova {

// The picture of MediaPlayer1: the current video frame stretched over the whole widget, black
// before the first frame. It is an ordinary child widget, stacked like its siblings, and lets
// every mouse event through to what lies beneath, so a click on the video does nothing.
class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent = nullptr);

    QVideoSink* videoSink() const { return m_sink; }
    // Told once a frame has been painted for the first time since the last clear.
    void setFirstFrameObserver(std::function<void()> observer);
    // Forgets the frame shown, so the surface is black again.
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink;
    bool m_blank = true;
    bool m_shownFrame = false;
    std::function<void()> m_firstFrameObserver;
};

} // namespace brindova
