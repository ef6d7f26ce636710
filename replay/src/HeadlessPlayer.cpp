#include "replay/HeadlessPlayer.h"

#include "core/GameCore.h"
#include "core/MixingRandomSource.h"
#include "replay/GameRecorder.h"
#include "sim/RecordedOperations.h"
#include "sim/RecordingPlayers.h"
#include "sim/RecordingWindow.h"
#include "sim/VirtualTimeOfDay.h"
#include "sim/VirtualTimers.h"

#include <random>
#include <stdexcept>
#include <vector>

namespace brindova::replay {

namespace {

// The length of the intro video as the headless player watches it to its end.
constexpr std::int64_t introLength = 9'000;
// A game not over after this long never will be: a fault of the game, not of the player.
constexpr std::int64_t longestGame = 30 * 60 * 1000;

// Codes the headless game shows: it has no coder of its own, and the server makes the real one.
class NoCoder : public ResultCoderFactory {
public:
    std::unique_ptr<ResultCoder> create() override
    {
        class Coder : public ResultCoder {
        public:
            std::string MakeCode(std::string) override { return {}; }
        };
        return std::make_unique<Coder>();
    }
};

bool fits(char key, int value)
{
    return key == ANY_KEY || key - '0' == value;
}

// The game on the virtual clock from the session's seed, recorded as a page records it, and a
// player of human pace who acts on what the window shows.
class HeadlessGame {
public:
    HeadlessGame(std::uint64_t seed, std::uint64_t playerSeed, double secondsSinceMidnight)
        : m_timers([this](Timer timer) { m_recorder.deliver(m_core, tickOf(timer)); })
        , m_window(m_record, [this](Timer timer, int milliseconds) { m_timers.setInterval(timer, milliseconds); })
        , m_players(m_record)
        , m_timeOfDay(m_timers, secondsSinceMidnight)
        , m_random(seed)
        , m_recorder(seed, m_timeOfDay, m_coders, [this] { return static_cast<double>(m_timers.now()); })
        , m_core(GameServices{m_window, m_players, m_recorder.resultCoders(), m_recorder.timeOfDay(), m_random})
        , m_player(playerSeed)
    {
        m_record.reserve(4096);
    }

    GameLog play()
    {
        m_recorder.deliver(m_core, Event{EventKind::Load});
        endIntro();
        while (!m_recorder.log().result) {
            if (m_timers.now() > longestGame)
                throw std::logic_error("the headless game is not over after half an hour");
            step();
        }
        return m_recorder.log();
    }

private:
    std::int64_t between(std::int64_t first, std::int64_t last)
    {
        return std::uniform_int_distribution<std::int64_t>(first, last)(m_player);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_player); }

    void endIntro()
    {
        if (chance(0.7)) {
            m_timers.advance(between(600, 4000));
            m_recorder.deliver(m_core, Event{EventKind::Label4Click});
        } else {
            m_timers.advance(introLength);
            m_players.streamEnded(Player::MediaPlayer1);
            m_recorder.deliver(m_core, Event{EventKind::MediaPlayer1EndOfStream});
        }
    }

    // One action, after the time a person takes to see and do it; the timers run meanwhile, and
    // if the action is no longer possible once that time has passed, the player looks again.
    void step()
    {
        if (m_window.canClickCommand1()) {
            if (waitFor(between(250, 1200)) && m_window.canClickCommand1())
                m_recorder.deliver(m_core, Event{EventKind::Command1Click});
            return;
        }
        if (m_window.canClickImage1(0)) {
            if (waitFor(between(300, 1100)) && m_window.canClickImage1(0))
                m_recorder.deliver(m_core, Event{EventKind::Image1Click, answer()});
            return;
        }
        const std::optional<std::int64_t> next = m_timers.nextTickTime();
        if (!next)
            throw std::logic_error("the headless game waits on nothing before game over");
        m_timers.advance(*next - m_timers.now());
    }

    // Moves the clock on by `milliseconds`; false when game over came meanwhile.
    bool waitFor(std::int64_t milliseconds)
    {
        m_timers.advance(milliseconds);
        return !m_recorder.log().result;
    }

    // Mostly a picture that fits the step's key, now and then one that does not.
    int answer()
    {
        const GameState& state = m_core.state();
        const auto step = static_cast<std::size_t>(state.answerStep);
        const bool right = chance(0.85);
        std::vector<int> choices;
        for (FigureCode code = 0; code < figureCodeCount; ++code) {
            const bool fitting = step < state.shapeKey.size() && fits(state.shapeKey[step], shapeOf(code))
                                 && fits(state.colorKey[step], colorOf(code));
            if (fitting == right)
                choices.push_back(code);
        }
        if (choices.empty())
            return static_cast<int>(between(0, figureCodeCount - 1));
        return choices[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(choices.size()) - 1))];
    }

    VirtualTimers m_timers;
    RecordedOperations m_record;
    RecordingWindow m_window;
    RecordingPlayers m_players;
    VirtualTimeOfDay m_timeOfDay;
    MixingRandomSource m_random;
    NoCoder m_coders;
    GameRecorder m_recorder;
    GameCore m_core;
    std::mt19937_64 m_player;
};

} // namespace

GameLog playHeadlessGame(std::uint64_t seed, std::uint64_t playerSeed, double secondsSinceMidnight)
{
    return HeadlessGame(seed, playerSeed, secondsSinceMidnight).play();
}

} // namespace brindova::replay
