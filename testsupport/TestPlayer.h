#pragma once

#include "core/GameState.h"
#include "sim/ScriptCommand.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace brindova {

class SimulatedGame;

// The answer images that satisfy the next step of the round's answer key, and those that fail it.
std::vector<int> rightImages(const GameState& state);
std::vector<int> wrongImages(const GameState& state);

enum class RoundAnswer { Right, WrongAtFirstStep, WrongAtLastStep };

// A player who reads the answer keys. It plays a simulated game through script commands, so the
// same play can run bare, be traced, or be written down as a script; it looks at the game only
// the way a player would (what is shown and clickable) and through `state` for the keys.
class TestPlayer {
public:
    using Act = std::function<void(const ScriptCommand&)>;

    struct Habits {
        std::int64_t skipIntroAfter = 1500;     // ms of the intro video before "SKIP"
        std::int64_t thinkBeforeQuestion = 400; // ms between the Question button appearing and its click
        std::int64_t thinkBeforeClick = 250;    // ms before each answer click
        std::function<RoundAnswer(const GameState&)> choose = [](const GameState&) { return RoundAnswer::Right; };
    };

    TestPlayer(const SimulatedGame& game, Act act);

    void act(const ScriptCommand& command) { m_act(command); }
    void wait(std::int64_t milliseconds);
    // Lets the clock run from tick to tick until `condition` holds or `deadline` has come;
    // whether the condition holds.
    bool waitUntil(const std::function<bool()>& condition, std::int64_t deadline);

    bool gameOver() const;
    bool questionButtonReady() const;
    bool answerGridReady() const;

    // Loads the window and clicks "SKIP" after the given time.
    void startAndSkipIntro(std::int64_t skipAfter);
    // Presses the Question button once it is there and waits for the answer grid; false when
    // the game ended first.
    bool pressQuestionAndWaitForGrid(std::int64_t thinkFirst);
    // Answers every step of the round in the answer grid, reading the keys first; each click
    // comes `thinkBeforeClick` ms after the one before.
    void answer(RoundAnswer answer, std::int64_t thinkBeforeClick);
    // From the start of the window to game over, every round answered as `habits.choose` says.
    void playWholeGame(const Habits& habits);

private:
    // Far enough ahead for any wait of a game that still goes on.
    std::int64_t horizon() const;

    const SimulatedGame& m_game;
    Act m_act;
};

} // namespace brindova
