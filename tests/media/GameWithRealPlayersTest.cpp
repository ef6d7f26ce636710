// The game core driving the real players: the intro's end, from SKIP or from the video itself,
// and the heartbeat from game start to game over.
#include "core/GameCore.h"
#include "media/IntroVideoPlayer.h"
#include "media/QtMediaHost.h"
#include "media/SoundMixer.h"

#include "QtTestApplication.h"
#include "TemporaryFolder.h"

#include <QMediaPlayer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryFolder;
using testing::gameMediaFile;
using testing::runEventsFor;
using testing::waitUntil;

// The window's part as lines in call order, with the captions the game reads back; timers are
// only recorded, the test delivers their ticks.
class RecordedWindow : public WindowOperations {
public:
    std::vector<std::string> lines;

    void setVisible(Control control, bool shown) override
    {
        lines.push_back(std::string(shown ? "show " : "hide ") + std::string(nameOf(control)));
    }
    std::string caption(Label label) override { return m_captions[label]; }
    void setCaption(Label label, const std::string& text) override { m_captions[label] = text; }
    void setText(const std::string& text) override { lines.push_back("text " + text); }
    void copyPicture(int, int, int) override {}
    void setInterval(Timer timer, int milliseconds) override
    {
        lines.push_back("interval " + std::string(nameOf(timer)) + ' ' + std::to_string(milliseconds));
    }

private:
    std::map<Label, std::string> m_captions{
        {Label::Label1, ""}, {Label::Label2, "90"}, {Label::Label3, "4"}, {Label::trueans, "0"}};
};

// Passes every call on to the real players and writes it into the window's lines, so that one
// list shows the order of both.
class RecordedPlayers : public MediaPlayers {
public:
    RecordedPlayers(MediaPlayers& players, std::vector<std::string>& lines)
        : m_players(players), m_lines(lines)
    {
    }
    void openAndPlay(Player player, const std::string& fileName) override
    {
        m_lines.push_back("play " + std::string(nameOf(player)) + ' ' + fileName);
        m_players.openAndPlay(player, fileName);
    }
    void stop(Player player) override
    {
        m_lines.push_back("stop " + std::string(nameOf(player)));
        m_players.stop(player);
    }
    void setFileName(Player player, const std::string& fileName) override
    {
        m_lines.push_back("file " + std::string(nameOf(player)) + " \"" + fileName + '"');
        m_players.setFileName(player, fileName);
    }
    void setRepeatCount(Player player, std::int32_t count) override
    {
        m_lines.push_back("repeat " + std::string(nameOf(player)) + ' ' + std::to_string(count));
        m_players.setRepeatCount(player, count);
    }

private:
    MediaPlayers& m_players;
    std::vector<std::string>& m_lines;
};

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

// One game: the core, the real players on a folder of the test's own, and the records.
class Game {
public:
    explicit Game(const std::filesystem::path& mediaFolder)
        : host(MediaFileLocator({mediaFolder}), warnings),
          players(host.players(), window.lines),
          core(GameServices{window, players, coders, clock, random})
    {
        host.setEndOfStreamHandler([this] { core.mediaPlayer1EndOfStream(0); });
    }

    std::vector<std::string> linesFrom(std::size_t first) const
    {
        return {window.lines.begin() + static_cast<std::ptrdiff_t>(first), window.lines.end()};
    }
    bool countdownStarted() const
    {
        return std::count(window.lines.begin(), window.lines.end(), "interval Timer4 1000") > 0;
    }

    std::ostringstream warnings;
    RecordedWindow window;
    QtMediaHost host;
    RecordedPlayers players;
    ResultCoderFactoryOf<EchoCoder> coders;
    NoonClock clock;
    SeededRandom random;
    GameCore core;
};

const std::vector<std::string> endOfIntro{
    "hide MediaPlayer1",          "hide Frame3",        "stop MediaPlayer1",
    "file MediaPlayer1 \"\"",     "play mp start.mp3",  "interval Timer4 1000",
};

TEST(GameWithRealPlayersTest, MissingIntroVideoStillLeadsToTheCountdown)
{
    TemporaryFolder empty;
    Game game(empty.path());
    game.core.load();
    const std::size_t afterLoad = game.window.lines.size();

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
    const std::size_t skippedAfterLoad = skipped.window.lines.size();
    runEventsFor(100ms);
    skipped.core.label4Click();
    EXPECT_EQ(skipped.host.video().mediaPlayer(), nullptr)
        << "the video and its sound stop with SKIP, and the player is let go";

    Game watched(folder.path());
    watched.core.load();
    const std::size_t watchedAfterLoad = watched.window.lines.size();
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
    const auto& lines = game.window.lines;
    const auto heart = std::find(lines.begin(), lines.end(), "play mp2 heart.mp3");
    ASSERT_NE(heart, lines.end());
    EXPECT_EQ(*std::next(heart), "repeat mp2 0");
    const auto timeout = std::find(lines.begin(), lines.end(), "play mp timeout.mp3");
    ASSERT_NE(timeout, lines.end());
    EXPECT_EQ(*std::next(timeout), "stop mp2");
}

} // namespace
} // namespace brindova
