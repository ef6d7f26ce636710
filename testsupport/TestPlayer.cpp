/*
 * Finds the answer images that fit, or do not fit, the current step of a round's shape and colour
 * keys. TestPlayer plays a SimulatedGame by reading its state and window, sending each command
 * through act. It advances time from timer tick to timer tick until a condition holds or a
 * deadline passes. A whole game is a load and a skip of the intro, then rounds of pressing
 * Question and answering until the game ends or ten minutes pass with nothing to click.
 */
#include "testsupport/TestPlayer.h"

#include "sim/SimulatedGame.h"

#include <stdexcept>

namespace brindova {

namespace {

bool satisfies(int image, char shape, char color)
{
    // A key character other than ANY_KEY is a digit; for example, '3' fits an image whose shapeOf
    // is 3.
    const bool shapeFits = shape == ANY_KEY || shape - '0' == shapeOf(image);
    const bool colorFits = color == ANY_KEY || color - '0' == colorOf(image);
    return shapeFits && colorFits;
}

std::vector<int> imagesWhere(const GameState& state, bool right)
{
    const std::size_t step = static_cast<std::size_t>(state.answerStep);
    // answerStep indexes both keys, so a step past the end of either key throws.
    if (step >= state.shapeKey.size() || step >= state.colorKey.size())
        throw std::logic_error("the round's answer is complete; no step is left to answer");
    std::vector<int> images;
    for (int image = 0; image < figureCodeCount; ++image) {
        if (satisfies(image, state.shapeKey[step], state.colorKey[step]) == right)
            images.push_back(image);
    }
    return images;
}

// Varies the pick from round to round and step to step, so that over a game every image of a
// step that allows several gets its turn.
int pick(const std::vector<int>& images, const GameState& state)
{
    if (images.empty())
        throw std::logic_error("no image fits the answer key");
    // For example, round 2 at step 1 gives 2·7 + 1·3 = 17; with four images this picks index 1.
    const std::size_t turn = static_cast<std::size_t>(state.roundNo.value() * 7 + state.answerStep * 3);
    return images[turn % images.size()];
}

constexpr std::int64_t tenMinutes = 600'000;

} // namespace

std::vector<int> rightImages(const GameState& state)
{
    return imagesWhere(state, true);
}

std::vector<int> wrongImages(const GameState& state)
{
    return imagesWhere(state, false);
}

TestPlayer::TestPlayer(const SimulatedGame& game, Act act)
    : m_game(game)
    , m_act(std::move(act))
{
}

// A zero or negative wait sends no command, so a deadline already passed adds nothing to the
// script.
void TestPlayer::wait(std::int64_t milliseconds)
{
    if (milliseconds > 0)
        act(ScriptCommand::wait(milliseconds));
}

bool TestPlayer::waitUntil(const std::function<bool()>& condition, std::int64_t deadline)
{
    // The condition is checked only after each wait, at the times of timer ticks.
    while (!condition()) {
        const std::optional<std::int64_t> next = m_game.nextTickTime();
        // With no tick pending, or the next tick past the deadline, the player waits out to the
        // deadline and returns whatever the condition is then.
        if (!next || *next > deadline) {
            wait(deadline - m_game.now());
            return condition();
        }
        wait(*next - m_game.now());
    }
    return true;
}

bool TestPlayer::gameOver() const
{
    // Text1 being shown is the sign of game over.
    return m_game.window().isShown(Control::Text1);
}

bool TestPlayer::questionButtonReady() const
{
    return m_game.window().canClickCommand1();
}

bool TestPlayer::answerGridReady() const
{
    // Whether image 0 can be clicked stands for the whole grid.
    return m_game.window().canClickImage1(0);
}

void TestPlayer::startAndSkipIntro(std::int64_t skipAfter)
{
    act(ScriptCommand::of({EventKind::Load}));
    wait(skipAfter);
    act(ScriptCommand::of({EventKind::Label4Click}));
}

bool TestPlayer::pressQuestionAndWaitForGrid(std::int64_t thinkFirst)
{
    // Each of the two waits may take up to ten minutes of virtual time. The function returns true
    // only when the grid became clickable before game over.
    if (waitUntil([this] { return questionButtonReady() || gameOver(); }, horizon()) && !gameOver()) {
        wait(thinkFirst);
        act(ScriptCommand::of({EventKind::Command1Click}));
        if (waitUntil([this] { return answerGridReady() || gameOver(); }, horizon()) && !gameOver())
            return true;
    }
    // The clock ran out first; a state line still records the round it cut short.
    act(ScriptCommand::state());
    return false;
}

void TestPlayer::answer(RoundAnswer answer, std::int64_t thinkBeforeClick)
{
    act(ScriptCommand::state());
    const GameState& state = m_game.state();
    // The number of steps is the length of the shape key. For WrongAtLastStep with three steps,
    // steps 1 and 2 are clicked right and step 3 wrong.
    const int steps = static_cast<int>(state.shapeKey.size());
    for (int step = 1; step <= steps; ++step) {
        wait(thinkBeforeClick);
        // The clock may have run out while the player thought.
        if (!answerGridReady())
            break;
        const bool wrong = (answer == RoundAnswer::WrongAtFirstStep && step == 1)
                           || (answer == RoundAnswer::WrongAtLastStep && step == steps);
        act(ScriptCommand::of(Event{EventKind::Image1Click, pick(wrong ? wrongImages(state) : rightImages(state), state)}));
        // A wrong click ends the round's clicks.
        if (wrong)
            break;
    }
}

void TestPlayer::playWholeGame(const Habits& habits)
{
    startAndSkipIntro(habits.skipIntroAfter);
    // The loop stops once pressing Question no longer leads to a ready grid.
    while (pressQuestionAndWaitForGrid(habits.thinkBeforeQuestion))
        answer(habits.choose(m_game.state()), habits.thinkBeforeClick);
}

std::int64_t TestPlayer::horizon() const
{
    // The horizon is always ten minutes past the game's current virtual time.
    return m_game.now() + tenMinutes;
}

} // namespace brindova
