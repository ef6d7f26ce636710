// The game core driving the real players: the intro's end, from SKIP or from the video itself,
// and the heartbeat from game start to game over.
#include "core/GameCore.h"
#include "media/IntroVideoPlayer.h"
#include "media/GameMediaHost.h"
#include "media/SoundMixer.h"
#include "sim/OperationRecord.h"
#include "sim/RecordingPlayers.h"
#include "sim/RecordingWindow.h"

#include "QtTestApplication.h"
#include "TemporaryFolder.h"

#include <QMediaPlayer>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using test::TemporaryFolder;
using test::gameMediaFile;
using test::runEventsFor;
using test::waitUntil;

class SeededRandom : public RandomSource {
public:
    double nextUniform() override { return std::uniform_real_distribution<double>(0, 1)(m_engine); }
    void reseed(float seconds) override { m_engine.seed(static_cast<unsigned>(seconds * 1000)); }

private:
    std::mt19937 m_engine{7};
};

class NoonClock : public TimeOfDay {
public:
    double secondsSinceMidnight() override { return 43200.5; }
};

class EchoCoder : public ResultCoder {
public:
    std::string MakeCode(std::string text) override { return "code of " + text; }
};

// One game: the core, the real players on a folder of the test's own, and one record of the
// window's and the players' operations in call order; timers are only recorded, the test
// delivers their ticks.
class Game {
public:
    explicit Game(const std::filesystem::path& mediaFolder)
        : host(MediaFileLocator({mediaFolder}), warnings),
          players(record, &host.players()),
          core(GameServices{window, players, coders, clock, random})
    {
        host.setEndOfStreamHandler([this] { deliver(core, {EventKind::MediaPlayer1EndOfStream}); });
    }

    std::size_t recorded() const { return record.size(); }
    std::vector<std::string> linesFrom(std::size_t first) const
    {
        std::vector<std::string> lines;
        for (std::size_t index = first; index < record.size(); ++index)
            lines.push_back(traceText(record[index]));
        return lines;
    }
    bool countdownStarted() const
    {
        const std::vector<RecordedOperation> operations = record.operations();
        return std::count(operations.begin(), operations.end(), recorded::interval(Timer::Timer4, 1000)) > 0;
    }

    std::ostringstream warnings;
    OperationRecord record;
    RecordingWindow window{record};
    GameMediaHost host;
    RecordingPlayers players;
    ResultCoderFactoryOf<EchoCoder> coders;
    NoonClock clock;
    SeededRandom random;
    GameCore core;
};

const std::vector<std::string> endOfIntro{
    "hide MediaPlayer1",              "hide Frame3",               "stop MediaPlayer1",
    "filename MediaPlayer1 \"\"",     "play mp \"start.mp3\"",     "interval Timer4 1000",
};

TEST(GameWithRealPlayersTest, MissingIntroVideoStillLeadsToTheCountdown)
{
    TemporaryFolder empty;
    Game game(empty.path());
    game.core.load();
    const std::size_t afterLoad = game.recorded();

    ASSERT_TRUE(waitUntil([&] { return game.countdownStarted(); }, 3s));
    runEventsFor(300ms);
    EXPECT_EQ(game.linesFrom(afterLoad), endOfIntro);
}

TEST(GameWithRealPlayersTest, SkipInTheFirstMomentAndTheVideosOwnEndHaveTheSameEffect)
{
    TemporaryFolder folder;
    for (const std::string name : {"intro.avi", "start.mp3"})
        folder.copyIn(gameMediaFile(name), name);

    Game skipped(folder.path());
    skipped.core.load();
    const std::size_t skippedAfterLoad = skipped.recorded();
    runEventsFor(100ms);
    skipped.core.label4Click();
    EXPECT_EQ(skipped.host.video().mediaPlayer(), nullptr)
        << "the video and its sound stop with SKIP, and the player is let go";

    Game watched(folder.path());
    watched.core.load();
    const std::size_t watchedAfterLoad = watched.recorded();
    ASSERT_TRUE(waitUntil([&] { return watched.countdownStarted(); }, 15s));
    runEventsFor(500ms);

    EXPECT_EQ(skipped.linesFrom(skippedAfterLoad), endOfIntro) << "and no end of the video follows";
    EXPECT_EQ(watched.linesFrom(watchedAfterLoad), endOfIntro);
    EXPECT_EQ(skipped.warnings.str().find("intro.avi"), std::string::npos) << skipped.warnings.str();
}

TEST(GameWithRealPlayersTest, HeartbeatLoopsFromGameStartUntilGameOverAndStopsThere)
{
    TemporaryFolder folder;
    for (const std::string name : {"heart.mp3", "timeout.mp3", "start.mp3"})
        folder.copyIn(gameMediaFile(name), name);
    Game game(folder.path());
    game.core.load();
    game.core.label4Click();
    for (int tick = 0; tick < 4; ++tick)
        game.core.timer4Tick();

    // Well past the end of one 0.9 s cycle, and between any two clock ticks.
    for (int second = 0; second < 89; ++second) {
        if (second == 0 || second == 88) {
            runEventsFor(1200ms);
            SCOPED_TRACE(second);
            EXPECT_TRUE(game.host.mixer().isSounding(Player::mp2));
        }
        game.core.timer5Tick();
    }
    game.core.timer5Tick();

    EXPECT_FALSE(game.host.mixer().isSounding(Player::mp2));
    EXPECT_TRUE(game.host.mixer().isSounding(Player::mp));
    const std::vector<std::string> lines = game.linesFrom(0);
    const auto heart = std::find(lines.begin(), lines.end(), "play mp2 \"heart.mp3\"");
    ASSERT_NE(heart, lines.end());
    EXPECT_EQ(*std::next(heart), "repeat mp2 0");
    const auto timeout = std::find(lines.begin(), lines.end(), "play mp \"timeout.mp3\"");
    ASSERT_NE(timeout, lines.end());
    EXPECT_EQ(*std::next(timeout), "stop mp2");
}

} // namespace
} // namespace brindova
