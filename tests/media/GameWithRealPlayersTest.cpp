// The game core driving the real players: the intro's end, from SKIP or from the video itself,
// and the heartbeat from game start to game over.
#include "core/GameCore.h"
#include "media/IntroVideoPlayer.h"
#include "media/GameMediaHost.h"
#include "media/SoundMixer.h"
#include "sim/RecordedOperations.h"
#include "sim/RecordingPlayers.h"
#include "sim/RecordingWindow.h"

#include "GameMediaFiles.h"
#include "PullTheMix.h"
#include "testsupport/Eventually.h"
#include "testsupport/FixedTimeOfDay.h"
#include "testsupport/QtEventLoop.h"
#include "testsupport/RecordingResultCoders.h"
#include "testsupport/ScratchFolder.h"

#include <QMediaPlayer>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using test::ScratchFolder;
using test::eventually;
using test::gameMediaFile;
using test::handledWhatWasPosted;
using test::pullTheMix;
using test::turnTheEventLoop;

// Draws come from a Mersenne Twister seeded with 7, so every Game built here sees the same
// sequence until the core reseeds it.
class SeededRandom : public RandomSource {
public:
    double nextUniform() override { return std::uniform_real_distribution<double>(0, 1)(m_engine); }
    // Seconds are scaled to whole milliseconds, truncated: a reseed with 1.5 s seeds the engine
    // with 1500.
    void reseed(float seconds) override { m_engine.seed(static_cast<unsigned>(seconds * 1000)); }

private:
    std::mt19937 m_engine{7};
};

// One game: the core, the real players on a folder of the test's own, and one record of the
// window's and the players' operations in call order; timers are only recorded, the test
// delivers their ticks.
class Game {
public:
    // Members are built in declaration order, not initializer order: host needs warnings, players
    // needs record and host, and core needs window, players, coders, clock and random, so each
    // must stay declared above the one that uses it.
    explicit Game(const std::filesystem::path& mediaFolder)
        : host(MediaFileLocator({mediaFolder}), warnings),
          players(record, &host.players()),
          core(GameServices{window, players, coders, clock, random})
    {
        // The video's own end reaches the core as the same event the game delivers, so it goes
        // through the core's usual path and is recorded like any other operation.
        host.setEndOfStreamHandler([this] { deliver(core, {EventKind::MediaPlayer1EndOfStream}); });
    }

    std::size_t recorded() const { return record.size(); }
    // Copies the record from index first to its end; a first at or past the end gives an empty
    // list.
    std::vector<RecordedOperation> operationsFrom(std::size_t first) const
    {
        std::vector<RecordedOperation> operations;
        for (std::size_t index = first; index < record.size(); ++index)
            operations.push_back(record[index]);
        return operations;
    }
    // The countdown counts as started once Timer4 has been given an interval of 1000 anywhere in
    // the record.
    bool countdownStarted() const
    {
        const std::vector<RecordedOperation> operations = record.operations();
        return std::count(operations.begin(), operations.end(), recorded::interval(Timer::Timer4, 1000)) > 0;
    }

    std::ostringstream warnings;
    RecordedOperations record;
    RecordingWindow window{record};
    GameMediaHost host;
    RecordingPlayers players;
    test::RecordingResultCoders coders;
    test::FixedTimeOfDay clock;
    SeededRandom random;
    GameCore core;
};

// The operations expected after load, whether the intro ends by SKIP, by the video's end or by a
// missing file: the tests compare against this whole sequence, so a second end would show as extra
// entries.
const std::vector<RecordedOperation> endOfIntro{
    recorded::hide(Control::MediaPlayer1),   recorded::hide(Control::Frame3),
    recorded::stop(Player::MediaPlayer1),    recorded::fileName(Player::MediaPlayer1, ""),
    recorded::play(Player::mp, "start.mp3"), recorded::interval(Timer::Timer4, 1000),
};

TEST(GameWithRealPlayersTest, MissingIntroVideoStillLeadsToTheCountdown)
{
    // An empty folder, so the intro's file is not found.
    const ScratchFolder empty("media");
    Game game(empty.path());
    game.core.load();
    // Only what follows load is compared, leaving out the operations load itself records.
    const std::size_t afterLoad = game.recorded();

    ASSERT_TRUE(eventually("the countdown", [&] { return game.countdownStarted(); }, 3s, turnTheEventLoop));
    // The intro's end released the player: a second end could only be queued already.
    ASSERT_TRUE(handledWhatWasPosted());
    EXPECT_EQ(game.operationsFrom(afterLoad), endOfIntro);
}

TEST(GameWithRealPlayersTest, SkipInTheFirstMomentAndTheVideosOwnEndHaveTheSameEffect)
{
    const ScratchFolder folder("media");
    for (const std::string name : {"intro.avi", "start.mp3"})
        folder.copyIn(gameMediaFile(name), name);

    Game skipped(folder.path());
    skipped.core.load();
    const std::size_t skippedAfterLoad = skipped.recorded();
    // Waiting for a position past zero makes SKIP land while the video plays, not before its
    // player exists.
    ASSERT_TRUE(eventually("the intro to play", [&] {
        const QMediaPlayer* player = skipped.host.video().mediaPlayer();
        return player && player->position() > 0;
    }, 10s, turnTheEventLoop));
    skipped.core.label4Click();
    // The player is let go at once by SKIP, without waiting for the event loop.
    EXPECT_EQ(skipped.host.video().mediaPlayer(), nullptr)
        << "the video and its sound stop with SKIP, and the player is let go";

    // Started after the skipped game, so when this intro ends the skipped one would have ended
    // too.
    Game watched(folder.path());
    watched.core.load();
    const std::size_t watchedAfterLoad = watched.recorded();
    // The same intro, started after the skipped one: by its end the skipped one would have ended too.
    ASSERT_TRUE(eventually("the countdown after the intro", [&] { return watched.countdownStarted(); }, 15s,
                           turnTheEventLoop));
    ASSERT_TRUE(handledWhatWasPosted());

    EXPECT_EQ(skipped.operationsFrom(skippedAfterLoad), endOfIntro) << "and no end of the video follows";
    EXPECT_EQ(watched.operationsFrom(watchedAfterLoad), endOfIntro);
    // A stopped intro leaves no warning naming its file.
    EXPECT_EQ(skipped.warnings.str().find("intro.avi"), std::string::npos) << skipped.warnings.str();
}

TEST(GameWithRealPlayersTest, HeartbeatLoopsFromGameStartUntilGameOverAndStopsThere)
{
    const ScratchFolder folder("media");
    for (const std::string name : {"heart.mp3", "timeout.mp3", "start.mp3"})
        folder.copyIn(gameMediaFile(name), name);
    Game game(folder.path());
    game.core.load();
    game.core.label4Click();
    // Timers are only recorded, so the test delivers the Timer4 ticks itself.
    for (int tick = 0; tick < 4; ++tick)
        game.core.timer4Tick();

    // Well past the end of one 0.97 s cycle, and between any two clock ticks.
    for (int second = 0; second < 89; ++second) {
        if (second == 0 || second == 88) {
            pullTheMix(game.host.mixer(), 1200ms);
            SCOPED_TRACE(second);
            EXPECT_TRUE(game.host.mixer().isSounding(Player::mp2));
        }
        game.core.timer5Tick();
    }
    // After this further tick the heartbeat must be silent and timeout.mp3 sounding on mp.
    game.core.timer5Tick();

    EXPECT_FALSE(game.host.mixer().isSounding(Player::mp2));
    EXPECT_TRUE(game.host.mixer().isSounding(Player::mp));
    const std::vector<RecordedOperation> operations = game.operationsFrom(0);
    const auto heart = std::find(operations.begin(), operations.end(), recorded::play(Player::mp2, "heart.mp3"));
    ASSERT_NE(heart, operations.end());
    ASSERT_NE(std::next(heart), operations.end());
    // A repeat count of 0 straight after the heartbeat starts is what keeps it looping.
    EXPECT_EQ(*std::next(heart), recorded::repeat(Player::mp2, 0));
    const auto timeout = std::find(operations.begin(), operations.end(), recorded::play(Player::mp, "timeout.mp3"));
    ASSERT_NE(timeout, operations.end());
    ASSERT_NE(std::next(timeout), operations.end());
    // The timeout sound starts before the heartbeat is stopped, with no operation between them.
    EXPECT_EQ(*std::next(timeout), recorded::stop(Player::mp2));
}

} // namespace
} // namespace brindova
