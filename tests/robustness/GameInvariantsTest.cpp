/*
 * Drives a GameState and a RecordingWindow by hand and checks them against GameInvariants. Every
 * window call goes into RecordedOperations, whose listener passes it on to the invariants; check
 * then compares the state with what the window has seen. A game played by the rules must raise
 * nothing. Each broken case applies one change to a fresh game and expects the first violation to
 * name it, during play, before the start or after game over.
 */
#include "testsupport/GameInvariants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace brindova {
namespace {

using ::testing::HasSubstr;

// A game driven by hand, its window watched by the invariants. The invariants must stay quiet
// through a game played by the rules and speak up at each way a broken game can differ from it.
class RuledGame {
public:
    // Setting the listener before startRoundOne lets every window call of the setup reach the
    // invariants. The check that follows takes in the start, which the cases below expect to read
    // as clock 90, score 0 and round 1.
    RuledGame()
    {
        record.setListener([this](const RecordedOperation& operation) { invariants.onOperation(operation); });
        startRoundOne();
        invariants.check(state, window);
    }

    // Round 1 as game start leaves it: four figures revealing, "Цвета фигур по порядку".
    void startRoundOne()
    {
        state.figureCount = 4;
        state.roundNo = 1;
        // There are six slots and only the first four are in use for figureCount 4. A code of 16
        // in any slot is reported, so codes stay within 0..15.
        state.figures = {0, 5, 10, 15, 0, 0};
        state.questionType = QuestionType::ColorsInOrder;
        // Both keys are as long as figureCount; the broken cases shorten colorKey or change one of
        // its characters.
        state.shapeKey = "5555";
        state.colorKey = "0123";
        state.questionText = "Цвета фигур по порядку";
        window.setVisible(Control::Frame3, false);
        window.setVisible(Control::Label3, false);
        // Timer1_0 is the one round timer running, so starting Timer2 or Timer3 as well makes two.
        // Timer5 at 1000 ms is the game clock, which must not stand during play.
        window.setInterval(Timer::Timer1_0, 30);
        window.setInterval(Timer::Timer5, 1000);
    }

    // The clock runs down to 1, one checked second at a time.
    void runClockToOneSecond()
    {
        // Counting down from 89 keeps every caption exactly one below the last, starting from the
        // 90 the invariants assume. A skip or a jump to 0 is reported.
        for (int seconds = 89; seconds >= 1; --seconds) {
            window.setCaption(Label::Label2, std::to_string(seconds));
            invariants.check(state, window);
        }
    }

    // The last tick of the clock, as the game carries it out.
    void endGame()
    {
        window.setCaption(Label::Label2, "0");
        // The clock stops here, before the code is made. If Timer5 is started again after this,
        // that is reported as the clock running after game over.
        window.setInterval(Timer::Timer5, 0);
        // The code is announced before Text1 receives it, so the text set is one the invariants
        // know. A second onMakeCode is reported as a second result code.
        invariants.onMakeCode("p: 0 1", "CODE");
        window.setText("CODE");
        window.setVisible(Control::Frame3, true);
        window.setVisible(Control::Text1, true);
        window.setVisible(Control::Label4, false);
        invariants.check(state, window);
    }

    // Returns every violation so far, not only new ones. Taking front() as the change's own report
    // holds only because a fresh RuledGame has raised nothing before.
    std::vector<std::string> violationsAfter(const std::function<void()>& change)
    {
        change();
        invariants.check(state, window);
        return invariants.violations();
    }

    GameState state;
    RecordedOperations record;
    // Declared after record because it holds a reference to it, and members are built in
    // declaration order.
    RecordingWindow window{record};
    GameInvariants invariants;
};

TEST(GameInvariantsTest, GamePlayedByTheRulesBreaksNothing)
{
    RuledGame game;
    game.runClockToOneSecond();
    game.endGame();
    // Timer1_0 still runs after endGame, and checkFinished would report it, as the last test
    // shows.
    game.window.setInterval(Timer::Timer1_0, 0);
    game.invariants.checkFinished(game.window, "p: 0 1");
    EXPECT_THAT(game.invariants.violations(), ::testing::IsEmpty());
    EXPECT_TRUE(game.invariants.over());
}

// A name for the trace, one change to apply, and a substring the first violation must hold. In the
// after-game-over table a null change means a second onMakeCode.
struct BrokenGame {
    const char* name;
    std::function<void(GameState&, RecordingWindow&)> change;
    const char* expected;
};

TEST(GameInvariantsTest, EachBrokenStateDuringPlayIsNamed)
{
    // Showing Text1 alone counts as game over, which is why "result shown early" is reported as a
    // clock still at 90 after game over.
    const BrokenGame cases[] = {
        {"figureCount outside 4..6", [](GameState& s, RecordingWindow&) { s.figureCount = 7; }, "figureCount is 7 in round 1"},
        {"figureCount behind the round", [](GameState& s, RecordingWindow&) { s.roundNo = 2; s.figureCount = 5; }, "figureCount is 5 in round 2"},
        {"round skipped", [](GameState& s, RecordingWindow&) { s.roundNo = 3; }, "the round went from 1 to 3"},
        {"keys of unequal length", [](GameState& s, RecordingWindow&) { s.colorKey = "012"; }, "has shape key \"5555\", colour key \"012\""},
        {"key of the wrong length", [](GameState& s, RecordingWindow&) { s.questionType = QuestionType::OnePosition; }, "question type 1 with 4 figures"},
        {"key character 4", [](GameState& s, RecordingWindow&) { s.colorKey = "0143"; }, "step 3 of the shape key"},
        {"step that asks for anything", [](GameState& s, RecordingWindow&) { s.colorKey = "0153"; }, "step 3 of the shape key"},
        {"figure code 16", [](GameState& s, RecordingWindow&) { s.figures[2] = 16; }, "slot 2 holds the figure code 16"},
        {"answer step past the key", [](GameState& s, RecordingWindow&) { s.answerStep = 5; }, "the answer step is 5 of 4"},
        {"no question text", [](GameState& s, RecordingWindow&) { s.questionText.clear(); }, "round 1 has no question text"},
        {"reveal frame past the last", [](GameState& s, RecordingWindow&) { s.revealFrame = 6; }, "the animation frames are 6"},
        {"clock below zero", [](GameState&, RecordingWindow& w) { w.setCaption(Label::Label2, "-1"); }, "the clock shows -1"},
        {"clock skips a second", [](GameState&, RecordingWindow& w) { w.setCaption(Label::Label2, "88"); }, "the clock went from 90 to 88"},
        {"clock at zero without game over", [](GameState&, RecordingWindow& w) { w.setCaption(Label::Label2, "89"); w.setCaption(Label::Label2, "0"); }, "the clock went from 90 to 0"},
        {"score above the rounds begun", [](GameState&, RecordingWindow& w) { w.setCaption(Label::trueans, "2"); }, "above the 1 rounds begun"},
        {"score falls", [](GameState& s, RecordingWindow& w) { s.roundNo = 1; w.setCaption(Label::trueans, "-1"); }, "the score went from 0 to -1"},
        {"caption without a number", [](GameState&, RecordingWindow& w) { w.setCaption(Label::trueans, "1 "); }, "does not hold a number"},
        {"countdown out of range", [](GameState&, RecordingWindow& w) { w.setCaption(Label::Label3, "0"); }, "the countdown shows 0"},
        {"two round timers", [](GameState&, RecordingWindow& w) { w.setInterval(Timer::Timer2, 25); }, "2 round timers run at once"},
        {"pause beside the reveal", [](GameState&, RecordingWindow& w) { w.setInterval(Timer::Timer3, 800); }, "2 round timers run at once"},
        {"clock stopped during play", [](GameState&, RecordingWindow& w) { w.setInterval(Timer::Timer5, 0); }, "the game clock stands in round 1"},
        {"countdown during play", [](GameState&, RecordingWindow& w) { w.setInterval(Timer::Timer4, 1000); }, "the countdown runs during the game"},
        {"interval the game never sets", [](GameState&, RecordingWindow& w) { w.setInterval(Timer::Timer3, 500); }, "Timer3 set to 500 ms"},
        {"result shown early", [](GameState&, RecordingWindow& w) { w.setVisible(Control::Text1, true); }, "the clock shows 90 after game over"},
    };
    for (const BrokenGame& broken : cases) {
        SCOPED_TRACE(broken.name);
        // Each case gets its own game, so no state or violation carries over from the one before.
        RuledGame fresh;
        const std::vector<std::string> violations =
            fresh.violationsAfter([&] { broken.change(fresh.state, fresh.window); });
        // ASSERT rather than EXPECT, so front() is never called on an empty vector.
        ASSERT_FALSE(violations.empty());
        EXPECT_THAT(violations.front(), HasSubstr(broken.expected));
    }
}

TEST(GameInvariantsTest, StateBeforeTheGameMustBeUntouched)
{
    // Nothing but figureCount is set and the window sees no calls, so exactly one violation comes
    // out.
    GameState before;
    before.figureCount = 4;
    GameInvariants fresh;
    RecordedOperations record;
    RecordingWindow untouched(record);
    fresh.check(before, untouched);
    ASSERT_EQ(fresh.violations().size(), 1u);
    EXPECT_THAT(fresh.violations().front(), HasSubstr("figureCount is 4 before the game has started"));
}

TEST(GameInvariantsTest, NothingAfterGameOverTouchesTheResult)
{
    const BrokenGame cases[] = {
        {"second result code", nullptr, "a result code is made 2 times"},
        {"Text1 set again", [](GameState&, RecordingWindow& w) { w.setText("OTHER"); }, "Text1 set to \"OTHER\""},
        {"result box hidden", [](GameState&, RecordingWindow& w) { w.setVisible(Control::Text1, false); }, "Text1 hidden after game over"},
        {"result panel hidden", [](GameState&, RecordingWindow& w) { w.setVisible(Control::Frame3, false); }, "Frame3 hidden after game over"},
        {"score changed", [](GameState&, RecordingWindow& w) { w.setCaption(Label::trueans, "1"); }, "trueans set to \"1\" after game over"},
        {"clock restarted", [](GameState&, RecordingWindow& w) { w.setInterval(Timer::Timer5, 1000); }, "the game clock runs in round 1 after game over"},
    };
    for (const BrokenGame& broken : cases) {
        SCOPED_TRACE(broken.name);
        RuledGame fresh;
        fresh.runClockToOneSecond();
        fresh.endGame();
        // This shows the finished game is clean, so the first violation after the change is the
        // change's own.
        ASSERT_THAT(fresh.invariants.violations(), ::testing::IsEmpty());
        const std::vector<std::string> violations = fresh.violationsAfter([&] {
            if (broken.change)
                broken.change(fresh.state, fresh.window);
            else
                fresh.invariants.onMakeCode("p: 0 1", "CODE");
        });
        ASSERT_FALSE(violations.empty());
        EXPECT_THAT(violations.front(), HasSubstr(broken.expected));
    }
}

TEST(GameInvariantsTest, FinishedGameNeedsItsResultAndStoppedTimers)
{
    RuledGame game;
    game.runClockToOneSecond();
    game.endGame();
    // "p: 1 1" differs from the "p: 0 1" endGame coded, and Timer1_0 was never stopped. That gives
    // exactly two violations, the text first and the timer second.
    game.invariants.checkFinished(game.window, "p: 1 1");
    ASSERT_EQ(game.invariants.violations().size(), 2u);
    EXPECT_THAT(game.invariants.violations()[0], HasSubstr("Text1 carries \"p: 1 1\", not the result \"p: 0 1\""));
    EXPECT_THAT(game.invariants.violations()[1], HasSubstr("Timer1(0) still runs long after game over"));
}

} // namespace
} // namespace brindova
