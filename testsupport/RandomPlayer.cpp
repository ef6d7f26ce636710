#include "testsupport/RandomPlayer.h"

#include "core/ResultCoder.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Decoding.h"
#include "sim/SimulatedGame.h"
#include "testsupport/TestPlayer.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <random>

namespace brindova {

namespace {

constexpr std::int64_t second = 1000;
constexpr std::int64_t minute = 60 * second;
constexpr std::int64_t hour = 60 * minute;
// A random player ends the intro within a few hundred actions; this many means it never will.
constexpr std::size_t mostCommandsBeforeGameOver = 200'000;

// Codes as the game makes them, without a key and on a fixed day, so that a seed replays alike.
class UnsignedCoder {
public:
    std::string MakeCode(std::string text) { return m_coder.MakeCode(std::move(text)); }

private:
    resultcoder::Coder m_coder{std::nullopt, std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}};
};

// How one random player behaves, drawn once per game.
struct Habits {
    double aim = 0;              // chance that a click aims at something that can be clicked now
    double accuracy = 0;         // chance that an aimed answer click is right
    std::int64_t think = 0;      // the longest pause between two actions, in ms
    double idle = 0;             // chance of a long idle stretch instead of an action
    double burst = 0;            // chance of a burst of clicks within one millisecond
    double edge = 0;             // chance of acting at, or one ms before, the next timer tick
};


class RandomPlay {
public:
    explicit RandomPlay(std::uint64_t seed)
        : m_random(seed)
        , m_game(m_coders, &m_invariants)
    {
        m_invariants.watch(m_game);
        m_outcome.seed = seed;
    }

    RandomGame play()
    {
        startWindow();
        while (!m_failed && !m_game.window().isShown(Control::Text1)) {
            if (m_outcome.script.size() > mostCommandsBeforeGameOver) {
                m_outcome.violations.push_back("the game is not over after " + std::to_string(m_outcome.script.size())
                                               + " commands");
                return finish();
            }
            playerStep();
        }
        const std::int64_t overAt = m_game.now();
        while (!m_failed && m_game.now() < overAt + hour)
            stepAfterGameOver(overAt + hour);
        if (!m_failed)
            checkResultCode();
        return finish();
    }

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    std::int64_t between(std::int64_t first, std::int64_t last)
    {
        return std::uniform_int_distribution<std::int64_t>(first, last)(m_random);
    }
    template <class T>
    const T& oneOf(std::initializer_list<T> choices)
    {
        return *(choices.begin() + between(0, static_cast<std::int64_t>(choices.size()) - 1));
    }

    void drawHabits()
    {
        m_habits.aim = chance(0.05) ? 0.0 : std::uniform_real_distribution<double>(0.3, 1.0)(m_random);
        m_habits.accuracy = std::uniform_real_distribution<double>(0.4, 1.0)(m_random);
        m_habits.think = oneOf<std::int64_t>({40, 400, 1500, 4000});
        m_habits.idle = oneOf<double>({0.0, 0.002, 0.02});
        m_habits.burst = oneOf<double>({0.0, 0.05, 0.2});
        m_habits.edge = oneOf<double>({0.0, 0.1, 0.3});
    }

    void startWindow()
    {
        drawHabits();
        // The game's own draws differ from seed to seed through the time of day; some games
        // start a moment before midnight, so that the time of day wraps during play.
        const double seconds = chance(0.1) ? 86399.0 + 0.001 * static_cast<double>(between(0, 999))
                                           : 0.001 * static_cast<double>(between(0, 86'399'999));
        act(ScriptCommand::clock(seconds));
        for (std::int64_t click = between(0, 2); click > 0; --click)
            clickBlind();
        act(ScriptCommand::of({EventKind::Load}));
        // Now and then the player walks away from the intro for a while.
        if (chance(0.03))
            wait(between(1, 15) * minute);
    }

    void playerStep()
    {
        if (chance(m_habits.idle)) {
            wait(between(5 * second, 3 * minute));
        } else if (chance(m_habits.burst)) {
            burst();
        } else if (chance(m_habits.edge)) {
            waitToTickEdge();
            clickAimedOrBlind();
        } else if (chance(0.002)) {
            act(ScriptCommand::clock(0.001 * static_cast<double>(between(0, 86'399'999))));
        } else {
            wait(between(0, m_habits.think));
            clickAimedOrBlind();
        }
    }

    void stepAfterGameOver(std::int64_t end)
    {
        wait(std::min(between(second, 10 * minute), end - m_game.now()));
        if (chance(m_habits.burst))
            burst();
        for (std::int64_t click = between(0, 3); click > 0; --click)
            clickAimedOrBlind();
    }

    void burst()
    {
        clickAimedOrBlind();
        for (std::int64_t click = between(1, 7); click > 0 && !m_failed; --click) {
            ++m_outcome.burstClicks;
            clickAimedOrBlind();
        }
    }

    void waitToTickEdge()
    {
        const std::optional<std::int64_t> next = m_game.nextTickTime();
        if (!next)
            return;
        const std::int64_t ahead = *next - m_game.now();
        wait(chance(0.5) ? ahead : ahead - 1);
    }

    void clickAimedOrBlind()
    {
        if (!chance(m_habits.aim) || !clickAimed())
            clickBlind();
    }

    // Clicks what a player who watches the screen would click now; false when nothing can be.
    bool clickAimed()
    {
        const RecordingWindow& window = m_game.window();
        if (window.canClickLabel4()) {
            act(chance(0.7) || !m_game.players().canEndStream(Player::MediaPlayer1) ? ScriptCommand::of({EventKind::Label4Click})
                                                                          : ScriptCommand::of({EventKind::MediaPlayer1EndOfStream}));
            return true;
        }
        if (window.canClickCommand1()) {
            act(ScriptCommand::of({EventKind::Command1Click}));
            return true;
        }
        if (window.canClickImage1(0)) {
            const GameState& state = m_game.state();
            const std::vector<int> images = chance(m_habits.accuracy) ? rightImages(state) : wrongImages(state);
            act(ScriptCommand::of(Event{EventKind::Image1Click, images[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(images.size()) - 1))]}));
            return true;
        }
        return false;
    }

    // Clicks anything at all, shown, hidden or covered, or has the intro video end.
    void clickBlind()
    {
        const std::int64_t target = between(0, figureCodeCount + 2);
        if (target < figureCodeCount)
            act(ScriptCommand::of(Event{EventKind::Image1Click, static_cast<int>(target)}));
        else if (target == figureCodeCount)
            act(ScriptCommand::of({EventKind::Command1Click}));
        else if (target == figureCodeCount + 1)
            act(ScriptCommand::of({EventKind::Label4Click}));
        else
            act(ScriptCommand::of({EventKind::MediaPlayer1EndOfStream}));
    }

    void wait(std::int64_t milliseconds)
    {
        if (milliseconds > 0)
            act(ScriptCommand::wait(milliseconds));
    }

    void act(const ScriptCommand& command)
    {
        if (m_failed)
            return;
        m_outcome.script.push_back(command);
        bool deliveredNow = false;
        try {
            deliveredNow = m_game.execute(command);
        } catch (const std::exception& error) {
            m_outcome.violations.push_back("the game failed at \"" + command.text() + "\": " + error.what());
            m_failed = true;
            return;
        }
        countAction(command, deliveredNow);
        m_invariants.check(m_game.state(), m_game.window());
        if (!m_invariants.violations().empty())
            m_failed = true;
    }

    void countAction(const ScriptCommand& command, bool deliveredNow)
    {
        if (command.kind != ScriptCommand::Kind::Event || command.event.kind == EventKind::Load)
            return;
        ++m_outcome.playerActions;
        if (deliveredNow)
            ++m_outcome.delivered[static_cast<std::size_t>(command.event.kind)];
        else
            ++m_outcome.actionsRefused;
    }

    void checkResultCode()
    {
        const resultcoder::Decoded decoded = resultcoder::decode(m_game.window().text1(), std::nullopt);
        if (decoded.status != resultcoder::Status::Valid)
            m_outcome.violations.push_back("Text1 holds no valid code: " + decoded.reason);
        m_invariants.checkFinished(m_game.window(), decoded.text);
    }

    RandomGame finish()
    {
        for (const std::string& violation : m_invariants.violations())
            m_outcome.violations.push_back(violation);
        m_outcome.events = m_invariants.eventsSeen();
        m_outcome.rounds = m_game.state().roundNo;
        const std::string& score = m_game.window().captionOf(Label::trueans);
        std::from_chars(score.data(), score.data() + score.size(), m_outcome.score);
        m_outcome.roundStateAtGameOver = m_invariants.roundStateAtGameOver();
        m_outcome.virtualMilliseconds = m_game.now();
        return std::move(m_outcome);
    }

    std::mt19937_64 m_random;
    Habits m_habits;
    ResultCoderFactoryOf<UnsignedCoder> m_coders;
    GameInvariants m_invariants;
    SimulatedGame m_game;
    RandomGame m_outcome;
    bool m_failed = false;
};

} // namespace

RandomGame playRandomGame(std::uint64_t seed)
{
    return RandomPlay(seed).play();
}

} // namespace brindova
