// The least a QMediaPlayer showing a video costs, done the usual Qt way: a widget that paints
// the frames of its QVideoSink with QVideoFrame::paint, sound through a QAudioOutput. Prints
// the wall-clock time of the first painted frame and of the end of the video, then goes on
// showing the window until the process is ended.
//
//   startup_minimal_player VIDEO_FILE
#include <QApplication>
#include <QAudioOutput>
#include <QDateTime>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <cstdio>

namespace {

double wallClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

class FrameWidget : public QWidget {
public:
    FrameWidget()
    {
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this] { update(); });
    }
    QVideoSink* sink() { return &m_sink; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QVideoFrame frame = m_sink.videoFrame();
        if (!frame.isValid()) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        frame.paint(&painter, QRectF(rect()), {});
        if (!m_painted) {
            m_painted = true;
            std::printf("first-frame %.3f\n", wallClock());
            std::fflush(stdout);
        }
    }

private:
    QVideoSink m_sink;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_minimal_player VIDEO_FILE\n");
        return 2;
    }
    FrameWidget window;
    window.setWindowTitle(QStringLiteral("Minimal player"));
    window.resize(743, 575);
    QMediaPlayer player;
    QAudioOutput audio;
    player.setAudioOutput(&audio);
    player.setVideoSink(window.sink());
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, [](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            std::printf("end %.3f\n", wallClock());
            std::fflush(stdout);
        }
    });
    player.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    window.show();
    player.play();
    return QApplication::exec();
}
