#include "media/GameMediaHost.h"

#include "media/IntroVideoPlayer.h"
#include "media/SoundMixer.h"
#include "media/IntroPipelineTuning.h"
#include "media/VideoSurface.h"

#include "testsupport/HostileIntro.h"
#include "GameMediaFiles.h"
#include "PullTheMix.h"
#include "testsupport/Eventually.h"
#include "testsupport/QtEventLoop.h"
#include "testsupport/ScratchFolder.h"
#include "WarningLines.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <sys/stat.h>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using test::HostileIntro;
using test::ScratchFolder;
using test::gameMediaFile;
using test::linesNaming;
using test::eventually;
using test::handledWhatWasPosted;
using test::pullTheMix;
using test::turnTheEventLoop;

// The players of a game whose files lie in a folder of the test's own.
class GameMediaHostTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::ostringstream warnings;
    std::unique_ptr<GameMediaHost> host;
    int endsOfStream = 0;

    void makeHost()
    {
        host = std::make_unique<GameMediaHost>(MediaFileLocator({folder.path()}), warnings);
        host->setEndOfStreamHandler([this] { ++endsOfStream; });
    }
    MediaPlayers& players() { return host->players(); }

    // A window of the intro's size with the video surface in it, shown.
    std::unique_ptr<QWidget> makeWindow()
    {
        auto window = std::make_unique<QWidget>();
        window->resize(743, 617);
        host->createVideoSurface(window.get())->setGeometry(0, 0, 743, 575);
        window->show();
        return window;
    }

    // The game's intro with its video's timing changed to one frame every `seconds` seconds, in
    // the main header and in the video stream's header ('strh': the scale at byte 20 of its
    // data, the rate at 24).
    void writeIntroWithOneFrameEvery(std::uint32_t seconds)
    {
        std::ifstream in(gameMediaFile("intro.avi"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto put = [&bytes](std::size_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, sizeof value); };
        std::size_t header = bytes.find("strh");
        while (header != std::string::npos && bytes.compare(header + 8, 4, "vids") != 0)
            header = bytes.find("strh", header + 4);
        const std::size_t mainHeader = bytes.find("avih");
        ASSERT_NE(header, std::string::npos);
        ASSERT_NE(mainHeader, std::string::npos);
        put(mainHeader + 8, seconds * 1000000);
        put(header + 8 + 20, seconds);
        put(header + 8 + 24, 1);
        folder.write("intro.avi", bytes);
    }
};

// Stops and releases the intro as the game does at its end, and waits until nothing of it can
// report any more: its player deleted, and every report queued before handled.
::testing::AssertionResult releaseTheIntro(GameMediaHost& host)
{
    host.players().stop(Player::MediaPlayer1);
    host.players().setFileName(Player::MediaPlayer1, "");
    if (const auto gone = eventually("the released player's deletion",
                                     [&] { return host.video().findChild<QMediaPlayer*>() == nullptr; }, 2s,
                                     turnTheEventLoop);
        !gone)
        return gone;
    return handledWhatWasPosted();
}

TEST_F(GameMediaHostTest, MissingIntroVideoEndsTheIntroOnceTheLoadHandlerHasReturned)
{
    makeHost();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    EXPECT_EQ(endsOfStream, 0) << "reported from inside the call that opened it";

    ASSERT_TRUE(eventually("the end of the intro", [&] { return endsOfStream > 0; }, 2s, turnTheEventLoop));
    // No player was made: a second report could only be queued already.
    ASSERT_TRUE(handledWhatWasPosted());
    EXPECT_EQ(endsOfStream, 1);
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 1) << warnings.str();
}

TEST_F(GameMediaHostTest, CorruptIntroVideoEndsTheIntro)
{
    folder.writeGarbage("intro.avi");
    makeHost();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    const QPointer<QMediaPlayer> player = host->video().mediaPlayer();
    ASSERT_NE(player, nullptr);

    ASSERT_TRUE(eventually("the end of the intro", [&] { return endsOfStream > 0; }, 10s, turnTheEventLoop));
    // Qt tells of a file it cannot decode twice, by an error and by the status InvalidMedia, and
    // either would end the intro: once both have come, a second end could only be queued.
    ASSERT_TRUE(eventually("the player's error and its status InvalidMedia", [&] {
        return player && player->error() != QMediaPlayer::NoError && player->mediaStatus() == QMediaPlayer::InvalidMedia;
    }, 10s, turnTheEventLoop));
    ASSERT_TRUE(handledWhatWasPosted());
    EXPECT_EQ(endsOfStream, 1);
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 1) << warnings.str();
}

// SKIP stops and releases the video in the same handler that would otherwise see its end.
TEST_F(GameMediaHostTest, IntroStoppedBeforeItsFailureIsReportedReportsNothing)
{
    makeHost();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    players().stop(Player::MediaPlayer1);
    players().setFileName(Player::MediaPlayer1, "");
    // The failure was queued when the file was not found; it is handled behind the marker.
    ASSERT_TRUE(handledWhatWasPosted());
    EXPECT_EQ(endsOfStream, 0);
}

TEST_F(GameMediaHostTest, IntroVideoShowsItsFramesAndReportsItsEndOnce)
{
    folder.copyIn(gameMediaFile("intro.avi"), "intro.avi");
    makeHost();
    QWidget window;
    window.resize(743, 617);
    QWidget* surface = host->createVideoSurface(&window);
    surface->setGeometry(0, 0, 743, 575);
    bool frameShown = false;
    host->video().surface()->setFirstFrameObserver([&] { frameShown = true; });
    window.show();

    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    EXPECT_TRUE(eventually("the intro's first frame", [&] { return frameShown; }, 5s, turnTheEventLoop));
    EXPECT_EQ(endsOfStream, 0);
    ASSERT_TRUE(eventually("the end of the intro", [&] { return endsOfStream > 0; }, 15s, turnTheEventLoop));
    ASSERT_TRUE(releaseTheIntro(*host));
    EXPECT_EQ(endsOfStream, 1);
    EXPECT_TRUE(surface->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 0) << warnings.str();
}

// Qt's queues would hold some 30 decoded frames (20 MB) of the intro. The queues are found by the
// names Qt gives their bins, so a Qt that names them otherwise shows here, not only in the memory.
TEST_F(GameMediaHostTest, TheIntroFramesPassThroughTwoQueuesOfAFewFramesEach)
{
    folder.copyIn(gameMediaFile("intro.avi"), "intro.avi");
    const int before = introPipelineTunings().videoQueues;
    makeHost();
    const auto window = makeWindow();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    ASSERT_TRUE(eventually("a frame on the surface", [&] { return host->video().surface()->showsFrame(); }, 5s, turnTheEventLoop));
    // One in the surface's sink, one in the player's video output.
    EXPECT_EQ(introPipelineTunings().videoQueues - before, 2);
}

// Closing the window during the intro destroys the surface while frames arrive. QWidget's
// destructor announces the end when the surface's own members are already gone, and the player
// then lets go of the sink, which hands on one more frame: none may reach the surface any more.
TEST_F(GameMediaHostTest, ClosingTheWindowDuringTheIntroCutsTheSurfaceOffFromItsFrames)
{
    folder.copyIn(gameMediaFile("intro.avi"), "intro.avi");
    makeHost();
    auto window = makeWindow();
    VideoSurface* surface = host->video().surface();
    bool frameShown = false;
    surface->setFirstFrameObserver([&] { frameShown = true; });
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    ASSERT_TRUE(eventually("the intro's first frame", [&] { return frameShown; }, 5s, turnTheEventLoop));

    QVideoSink* sink = surface->videoSink();
    bool surfaceStillWired = false;
    QObject::connect(surface, &QObject::destroyed, [&] {
        sink->setVideoFrame(QVideoFrame(QVideoFrameFormat(QSize(2, 2), QVideoFrameFormat::Format_YUV420P)));
        surfaceStillWired = QObject::disconnect(sink, nullptr, surface, nullptr);
    });
    window.reset();

    EXPECT_FALSE(surfaceStillWired) << "the sink still reaches the surface's members after they went";
    EXPECT_EQ(host->video().surface(), nullptr);
    EXPECT_TRUE(eventually("the end of the intro", [&] { return endsOfStream > 0; }, 15s, turnTheEventLoop)) << "the intro plays on without its surface";
}

// The intro opened while its window is still on its way to the screen starts only after the
// window's first paint. SKIP in that moment ends it for good: no player is made for it
// afterwards, and no end is reported.
TEST_F(GameMediaHostTest, IntroSkippedBeforeItsWindowIsPaintedMakesNoPlayer)
{
    folder.copyIn(gameMediaFile("intro.avi"), "intro.avi");
    makeHost();
    const auto window = makeWindow();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    EXPECT_EQ(host->video().mediaPlayer(), nullptr) << "made before the window was painted";

    players().stop(Player::MediaPlayer1);
    players().setFileName(Player::MediaPlayer1, "");
    ASSERT_TRUE(eventually("the window's first paint", [&] { return host->video().surface()->painted(); }, 5s,
                           turnTheEventLoop));
    ASSERT_TRUE(handledWhatWasPosted());
    EXPECT_EQ(host->video().findChild<QMediaPlayer*>(), nullptr);
    EXPECT_EQ(endsOfStream, 0);
}

// Once the intro has ended, nothing of the video stays: no player, no frame on the surface.
TEST_F(GameMediaHostTest, ReleasedIntroLeavesNoPlayerAndNoFrameBehind)
{
    folder.copyIn(gameMediaFile("intro.avi"), "intro.avi");
    makeHost();
    auto window = makeWindow();
    VideoSurface* surface = host->video().surface();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    ASSERT_TRUE(eventually("a frame on the surface", [&] { return surface->showsFrame(); }, 5s, turnTheEventLoop));
    EXPECT_NE(host->video().findChild<QMediaPlayer*>(), nullptr);

    players().stop(Player::MediaPlayer1);
    players().setFileName(Player::MediaPlayer1, "");
    EXPECT_EQ(host->video().mediaPlayer(), nullptr);
    // Deleted by the event loop, which the game runs and this test stands in for.
    EXPECT_TRUE(eventually("the released player's deletion",
                           [&] { return host->video().findChild<QMediaPlayer*>() == nullptr; }, 2s, turnTheEventLoop));
    EXPECT_FALSE(surface->showsFrame());
    EXPECT_FALSE(surface->videoSink()->videoFrame().isValid());

    // The same player plays again after a release.
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    EXPECT_TRUE(eventually("a frame on the surface", [&] { return surface->showsFrame(); }, 5s, turnTheEventLoop));
    EXPECT_EQ(endsOfStream, 0);
}

// A video whose timing is broken (here one frame every 30 s) shows its first frame and then
// nothing new while its clock runs on, and no end comes for a long time. The watchdog (on a
// short limit here) ends it as if it had played to its end, with one warning.
TEST_F(GameMediaHostTest, IntroThatShowsNothingNewEndsWithOneWarning)
{
    writeIntroWithOneFrameEvery(30);
    makeHost();
    host->video().setProgressLimits(2000ms, 5000ms);
    auto window = makeWindow();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");

    ASSERT_TRUE(eventually("the end of the intro", [&] { return endsOfStream > 0; }, 20s, turnTheEventLoop));
    ASSERT_TRUE(releaseTheIntro(*host));
    EXPECT_EQ(endsOfStream, 1);
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 1) << warnings.str();
}

// See issue 21. Frames that the surface could never use are refused before any is decoded,
// whether the file's headers claim them or each frame's own: one frame of 30000 × 30000 pixels
// would cost 1.3 GB and seconds of decoding that stopping the player waits for. Refused, the
// intro ends as one that cannot be played, and no frame reaches the surface.
TEST(HostileIntroTest, FramesLargerThanTheSurfaceCanUseAreRefusedBeforeTheyAreDecoded)
{
    struct Case {
        const char* name;
        std::function<void(HostileIntro&)> damage;
        const char* size;
    };
    const Case cases[] = {
        {"every header", [](HostileIntro& intro) { intro.claimFrameSize(30000, 30000); }, "30000 × 30000"},
        {"the stream's format", [](HostileIntro& intro) { intro.claimStreamFrameSize(30000, 30000); }, "30000 × 30000"},
        {"each frame's own header", [](HostileIntro& intro) { intro.claimJpegFrameSize(30000, 30000); }, "30000 × 30000"},
        {"each frame's own header, wide", [](HostileIntro& intro) { intro.claimJpegFrameSize(16000, 575); }, "16000 × 575"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        HostileIntro intro(gameMediaFile("intro.avi"));
        c.damage(intro);
        intro.writeTo(folder.path() / "intro.avi");
        std::ostringstream warnings;
        GameMediaHost host(MediaFileLocator({folder.path()}), warnings);
        int endsOfStream = 0;
        host.setEndOfStreamHandler([&] { ++endsOfStream; });
        QWidget window;
        window.resize(743, 617);
        host.createVideoSurface(&window)->setGeometry(0, 0, 743, 575);
        window.show();
        int largestWidth = 0;
        QObject::connect(host.video().surface()->videoSink(), &QVideoSink::videoFrameChanged, &window,
                         [&](const QVideoFrame& frame) { largestWidth = std::max(largestWidth, frame.width()); });

        host.players().openAndPlay(Player::MediaPlayer1, "intro.avi");
        ASSERT_TRUE(eventually("the end of the intro", [&] { return endsOfStream > 0; }, 20s, turnTheEventLoop)) << warnings.str();
        ASSERT_TRUE(releaseTheIntro(host));
        EXPECT_EQ(endsOfStream, 1);
        EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 1) << warnings.str();
        EXPECT_NE(warnings.str().find(std::string("frames of ") + c.size + " pixels, larger than the intro can show"),
                  std::string::npos) << warnings.str();
        EXPECT_LE(largestWidth, 743);
    }
}

// See issue 21. Both headers have lost the frame rate, and the player shows the 96 frames one a
// second: new frames all the way, so the video never stalls, and the player takes it for 96 s
// long. The header's frame count at the usual 25 frames a second (3.84 s) ends it soon after.
TEST_F(GameMediaHostTest, IntroThatCrawlsEndsSoonAfterTheLengthItsHeaderStates)
{
    HostileIntro(gameMediaFile("intro.avi")).streamFrameRate(0, 1).mainHeaderFrameTime(0).writeTo(folder.path() / "intro.avi");
    makeHost();
    host->video().setProgressLimits(4000ms, 2000ms);
    auto window = makeWindow();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");

    ASSERT_TRUE(eventually("the end of the intro", [&] { return endsOfStream > 0; }, 40s, turnTheEventLoop)) << "not within 40 s of a 96 s crawl";
    ASSERT_TRUE(releaseTheIntro(*host));
    EXPECT_EQ(endsOfStream, 1);
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 1) << warnings.str();
}

// See issue 21. A directory or a FIFO in the intro's place is said to be what it is, and the FIFO
// is never opened: the intro ends at once as one that cannot be played.
TEST_F(GameMediaHostTest, IntroThatIsNotARegularFileIsSaidToBeOne)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a directory", [&] { std::filesystem::create_directory(folder.path() / "intro.avi"); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo((folder.path() / "intro.avi").c_str(), 0600), 0); }},
    };
    for (const auto& [kind, make] : cases) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(folder.path() / "intro.avi");
        make();
        warnings.str("");
        endsOfStream = 0;
        makeHost();
        players().openAndPlay(Player::MediaPlayer1, "intro.avi");
        ASSERT_TRUE(eventually("the end of the intro", [&] { return endsOfStream > 0; }, 5s, turnTheEventLoop));
        EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 1) << warnings.str();
        EXPECT_NE(warnings.str().find(std::string("not a regular file (") + kind + ")"), std::string::npos)
            << warnings.str();
    }
}

// See issue 22. The same intro, opened at the same moment on a second host and left to play,
// tells when the stopped one would have ended, however fast the machine plays it; by then the
// stopped one has reported nothing and holds no player that still could.
TEST_F(GameMediaHostTest, IntroStoppedWhilePlayingNeverReportsItsEnd)
{
    folder.copyIn(gameMediaFile("intro.avi"), "intro.avi");
    makeHost();
    std::ostringstream alongsideWarnings;
    GameMediaHost alongside(MediaFileLocator({folder.path()}), alongsideWarnings);
    int alongsideEnds = 0;
    alongside.setEndOfStreamHandler([&] { ++alongsideEnds; });

    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    alongside.players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    ASSERT_TRUE(eventually("the intro to play", [&] {
        const QMediaPlayer* player = host->video().mediaPlayer();
        return player && player->position() > 0;
    }, 10s, turnTheEventLoop));
    players().stop(Player::MediaPlayer1);
    players().setFileName(Player::MediaPlayer1, "");

    ASSERT_TRUE(eventually("the end of the intro left to play", [&] { return alongsideEnds > 0; }, 20s, turnTheEventLoop))
        << alongsideWarnings.str();
    EXPECT_TRUE(eventually("the stopped intro's player to go",
                           [&] { return host->video().findChild<QMediaPlayer*>() == nullptr; }, 2s, turnTheEventLoop));
    EXPECT_EQ(endsOfStream, 0);
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 0) << warnings.str();
}

TEST_F(GameMediaHostTest, MissingAndCorruptSoundsLeaveTheGameRunningWithOneWarningEach)
{
    folder.copyIn(gameMediaFile("heart.mp3"), "heart.mp3");
    folder.copyIn(gameMediaFile("start.mp3"), "start.mp3");
    folder.writeGarbage("correct.mp3");
    makeHost();

    players().openAndPlay(Player::mp2, "heart.mp3");
    players().setRepeatCount(Player::mp2, 0);
    for (int round = 0; round < 3; ++round) {
        players().openAndPlay(Player::mp, "correct.mp3");
        players().openAndPlay(Player::mp, "incorrect.mp3");
    }
    EXPECT_FALSE(host->mixer().isSounding(Player::mp));
    // Past the end of the heartbeat's first pass (0.97 s).
    pullTheMix(host->mixer(), 1500ms);
    EXPECT_TRUE(host->mixer().isSounding(Player::mp2)) << "the heartbeat loops on";
    players().openAndPlay(Player::mp, "timeout.mp3");
    players().stop(Player::mp2);
    EXPECT_FALSE(host->mixer().isSounding(Player::mp2));

    const std::string text = warnings.str();
    for (const std::string name : {"correct.mp3", "incorrect.mp3", "timeout.mp3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(linesNaming(text, name), 1) << text;
    }
    for (const std::string name : {"heart.mp3", "start.mp3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(linesNaming(text, name), 0) << text;
    }
}

} // namespace
} // namespace brindova
