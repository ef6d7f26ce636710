/*
 * Tests a QtMediaHost whose players find files in a temporary folder, with warnings sent to a
 * string stream and each end-of-stream report counted. For the intro video it checks four things:
 * the end is reported exactly once, the report comes from the event loop and not from inside
 * openAndPlay, stopping the intro suppresses the report, and a shown frame reaches the surface's
 * first-frame observer. For sounds, each missing or corrupt file gives one warning line, while
 * good files give none and keep playing.
 */
#include "media/QtMediaHost.h"

#include "media/IntroVideoPlayer.h"
#include "media/SoundMixer.h"
#include "media/VideoSurface.h"

#include "QtTestApplication.h"
#include "TemporaryFolder.h"
#include "WarningLines.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <sstream>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using test::TemporaryFolder;
using test::gameMediaFile;
using test::linesNaming;
using test::runEventsFor;
using test::waitUntil;

// The players of a game whose files lie in a folder of the test's own.
class QtMediaHostTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::ostringstream warnings;
    std::unique_ptr<QtMediaHost> host;
    int endsOfStream = 0;

    // Each test places its files in the folder first and then calls this.
    void makeHost()
    {
        host = std::make_unique<QtMediaHost>(MediaFileLocator({folder.path()}), warnings);
        host->setEndOfStreamHandler([this] { ++endsOfStream; });
    }
    MediaPlayers& players() { return host->players(); }
};

TEST_F(QtMediaHostTest, MissingIntroVideoEndsTheIntroOnceTheLoadHandlerHasReturned)
{
    makeHost();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    // A missing file is only known to fail later, so at this point the count must still be zero.
    EXPECT_EQ(endsOfStream, 0) << "reported from inside the call that opened it";

    EXPECT_TRUE(waitUntil([&] { return endsOfStream > 0; }, 2s));
    // Running on after the first report gives a second, duplicate report the chance to appear.
    runEventsFor(300ms);
    EXPECT_EQ(endsOfStream, 1);
    // One warning line names the file, however the failure surfaced.
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 1) << warnings.str();
}

TEST_F(QtMediaHostTest, CorruptIntroVideoEndsTheIntro)
{
    folder.writeGarbage("intro.avi");
    makeHost();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");

    EXPECT_TRUE(waitUntil([&] { return endsOfStream > 0; }, 10s));
    runEventsFor(300ms);
    EXPECT_EQ(endsOfStream, 1);
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 1) << warnings.str();
}

// SKIP stops and releases the video in the same handler that would otherwise see its end.
TEST_F(QtMediaHostTest, IntroStoppedBeforeItsFailureIsReportedReportsNothing)
{
    makeHost();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    // Stopping and clearing the file name is the same pair of calls that SKIP makes; the events
    // run afterwards let any failure report that was already queued arrive.
    players().stop(Player::MediaPlayer1);
    players().setFileName(Player::MediaPlayer1, "");
    runEventsFor(500ms);
    EXPECT_EQ(endsOfStream, 0);
}

TEST_F(QtMediaHostTest, IntroVideoShowsItsFramesAndReportsItsEndOnce)
{
    folder.copyIn(gameMediaFile("intro.avi"), "intro.avi");
    makeHost();
    QWidget window;
    window.resize(743, 617);
    QWidget* surface = host->createVideoSurface(&window);
    // The surface covers the window's width but not its full height.
    surface->setGeometry(0, 0, 743, 575);
    bool frameShown = false;
    // Set before the window is shown and the video played, so the first frame cannot be missed.
    host->video().surface()->setFirstFrameObserver([&] { frameShown = true; });
    window.show();

    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    EXPECT_TRUE(waitUntil([&] { return frameShown; }, 5s));
    EXPECT_EQ(endsOfStream, 0);
    EXPECT_TRUE(waitUntil([&] { return endsOfStream > 0; }, 15s));
    runEventsFor(500ms);
    EXPECT_EQ(endsOfStream, 1);
    // The surface must let mouse clicks pass through to the window beneath.
    EXPECT_TRUE(surface->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(linesNaming(warnings.str(), "intro.avi"), 0) << warnings.str();
}

TEST_F(QtMediaHostTest, IntroStoppedWhilePlayingNeverReportsItsEnd)
{
    folder.copyIn(gameMediaFile("intro.avi"), "intro.avi");
    makeHost();
    players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    runEventsFor(300ms);
    players().stop(Player::MediaPlayer1);
    players().setFileName(Player::MediaPlayer1, "");
    runEventsFor(8s);
    EXPECT_EQ(endsOfStream, 0);
}

TEST_F(QtMediaHostTest, MissingAndCorruptSoundsLeaveTheGameRunningWithOneWarningEach)
{
    folder.copyIn(gameMediaFile("heart.mp3"), "heart.mp3");
    folder.copyIn(gameMediaFile("start.mp3"), "start.mp3");
    folder.writeGarbage("correct.mp3");
    makeHost();

    players().openAndPlay(Player::mp2, "heart.mp3");
    // A repeat count of 0 keeps the heartbeat looping, as the check after 1.5 s shows.
    players().setRepeatCount(Player::mp2, 0);
    // Each bad file is asked for three times but must be warned about only once.
    for (int round = 0; round < 3; ++round) {
        players().openAndPlay(Player::mp, "correct.mp3");
        players().openAndPlay(Player::mp, "incorrect.mp3");
    }
    // The last sound asked of `mp` is missing, so nothing is left sounding on that player.
    EXPECT_FALSE(host->mixer().isSounding(Player::mp));
    runEventsFor(1500ms);
    EXPECT_TRUE(host->mixer().isSounding(Player::mp2)) << "the heartbeat loops on";
    players().openAndPlay(Player::mp, "timeout.mp3");
    players().stop(Player::mp2);
    // Stopping `mp2` silences it at once, with no events run in between.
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
