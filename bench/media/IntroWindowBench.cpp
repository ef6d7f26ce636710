// How a hostile intro file weighs on the window: plays one intro through the game's players on
// a window of the game's size, ends it as the game does (stop, then let go of the file), and
// keeps the event loop running for two seconds more, as the game's does (objects let go of with
// deleteLater are deleted in it). Prints, in one line:
//   - when the intro ended (by itself, by the watchdog or at once), and the warning it left;
//   - the largest gap between two turns of the window's event loop, from the open to two seconds
//     after the end (a timer asks for a turn every 5 ms; the gap is how long the thread could
//     not answer), and the same from the end on alone: the player's teardown, the call that ends
//     the intro and the player's deletion;
//   - how long the call that ends the intro took, and when the player was deleted;
//   - the peak memory of the process (VmHWM);
//   - as the anchor, the largest gap over the idle second before the open, the same window and
//     event loop without a player: what the machine's load alone costs.
//
//   bench_intro_window VARIANT
//
// The variants are the committed intro (normal) with its headers changed
// (testsupport/HostileIntro.h): huge-30000 and huge-16000 (every AVI header claims frames of that
// size), huge-30000-stream (the video stream's format only), jpeg-30000 and jpeg-16000 (each
// frame's own JPEG header), crawl (both headers have lost the frame rate, and GStreamer plays one
// frame a second); or file:PATH, any file.
// Run it as QT_QPA_PLATFORM=offscreen build/bench/media/bench_intro_window huge-30000, under
// /usr/bin/time -v for the maximum resident set as well.

#include "testsupport/HostileIntro.h"

#include "media/IntroVideoPlayer.h"
#include "media/GameMediaHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

namespace brindova::bench {
namespace {

namespace fs = std::filesystem;
using test::HostileIntro;

long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

bool writeVariant(const std::string& variant, const fs::path& file)
{
    HostileIntro intro(fs::path(BRINDOVA_MEDIA_DIR) / "intro.avi");
    if (variant == "huge-30000")
        intro.claimFrameSize(30000, 30000);
    else if (variant == "huge-16000")
        intro.claimFrameSize(16000, 16000);
    else if (variant == "huge-30000-stream")
        intro.claimStreamFrameSize(30000, 30000);
    else if (variant == "jpeg-30000")
        intro.claimJpegFrameSize(30000, 30000);
    else if (variant == "jpeg-16000")
        intro.claimJpegFrameSize(16000, 16000);
    else if (variant == "crawl")
        intro.streamFrameRate(0, 1).mainHeaderFrameTime(0);
    else if (variant.rfind("file:", 0) == 0) {
        fs::copy_file(variant.substr(5), file);
        return true;
    } else if (variant != "normal")
        return false;
    intro.writeTo(file);
    return true;
}

int run(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: bench_intro_window normal|huge-30000|huge-16000|huge-30000-stream|jpeg-30000|"
                     "jpeg-16000|crawl|file:PATH\n";
        return 2;
    }
    const std::string variant = argv[1];
    const fs::path folder = fs::temp_directory_path() / ("brindova-intro-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (!writeVariant(variant, folder / "intro.avi")) {
        std::cerr << "bench_intro_window: no variant " << variant << "\n";
        return 2;
    }

    std::ostringstream warnings;
    GameMediaHost host(MediaFileLocator({folder}), warnings);
    QWidget window;
    window.resize(743, 617);
    host.createVideoSurface(&window)->setGeometry(0, 0, 743, 575);
    window.show();

    QElapsedTimer clock;
    clock.start();
    qint64 endedAt = -1;
    qint64 teardown = -1;
    qint64 tornDownAt = -1;
    qint64 deletedAt = -1;
    qint64 lastTurn = 0;
    qint64 largestGap = 0;
    qint64 largestGapAt = 0;
    qint64 largestGapAfterEnd = 0;
    qint64 idleGap = -1;
    const qint64 limit = 200'000;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTurn > largestGap) {
            largestGap = now - lastTurn;
            largestGapAt = now;
        }
        // The turn that ends the intro counts from the end on.
        if (endedAt >= 0 && now - lastTurn > largestGapAfterEnd)
            largestGapAfterEnd = now - lastTurn;
        lastTurn = now;
        if (idleGap < 0 && now >= 1000)
            loop.quit();
        if ((tornDownAt >= 0 && now >= tornDownAt + 2000) || now >= limit)
            loop.quit();
    });
    probe.start(5);

    host.setEndOfStreamHandler([&] {
        endedAt = clock.elapsed();
        QMediaPlayer* player = host.video().mediaPlayer();
        // As the game ends its intro: stopped, then the file let go of.
        QElapsedTimer stopping;
        stopping.start();
        host.players().stop(Player::MediaPlayer1);
        host.players().setFileName(Player::MediaPlayer1, "");
        teardown = stopping.elapsed();
        tornDownAt = clock.elapsed();
        // Let go of, the player is deleted later from the event loop. A child of its tells when,
        // made last so that it goes last: the player's destructor disconnects its own signals.
        if (player)
            QObject::connect(new QObject(player), &QObject::destroyed, [&] { deletedAt = clock.elapsed(); });
    });
    loop.exec();
    idleGap = std::exchange(largestGap, 0);
    clock.restart();
    lastTurn = 0;
    host.players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    loop.exec();
    probe.stop();
    fs::remove_all(folder);

    std::string warning = warnings.str();
    std::replace(warning.begin(), warning.end(), '\n', ' ');
    const std::string ended = endedAt < 0 ? std::string("never")
                                          : std::to_string(endedAt) + " ms after the open";
    const std::string deleted = deletedAt < 0 ? std::string("not deleted")
                                              : "deleted " + std::to_string(deletedAt - endedAt) + " ms after the end";
    std::printf("%-18s ended %s; largest gap between turns %lld ms (at %.1f s), from the end on %lld ms; "
                "end call %lld ms; player %s; peak %.1f MB; idle %lld ms; %s\n",
                variant.c_str(), ended.c_str(), static_cast<long long>(largestGap), largestGapAt / 1000.0,
                static_cast<long long>(largestGapAfterEnd), static_cast<long long>(teardown), deleted.c_str(),
                peakKilobytes() / 1024.0, static_cast<long long>(idleGap), warning.empty() ? "no warning" : warning.c_str());
    return 0;
}

} // namespace
} // namespace brindova::bench

int main(int argc, char** argv)
{
    return brindova::bench::run(argc, argv);
}
