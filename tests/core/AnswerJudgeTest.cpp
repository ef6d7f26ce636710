/*
 * Drives AnswerJudge through a CoreHarness that records each operation the judge performs on the
 * window, the player, the timers and the random source. A key is held as two strings, one of shape
 * characters and one of colour characters, and answerStep marks the position in them that the next
 * click must match. judge(image) either advances the step, or completes the key and raises the
 * score, or ends the round; every call ends with a reseed. advanceRound sets the round number and
 * the figure count. gtest builds a new fixture for each test, so state never carries over between
 * tests.
 */
#include "CoreHarness.h"

#include "core/AnswerJudge.h"
#include "core/InternalFault.h"
#include "core/RoundGenerator.h"

#include <gtest/gtest.h>

namespace brindova::test {
namespace {

class AnswerJudgeTest : public ::testing::Test {
protected:
    // The step is reset with the keys, so each case starts at the first character of the key.
    void setKeys(std::string shapeKey, std::string colorKey)
    {
        harness.state.shapeKey = std::move(shapeKey);
        harness.state.colorKey = std::move(colorKey);
        harness.state.answerStep = 0;
    }

    // The harness must be declared before rounds and judge, because their initialisers call
    // harness.context() and members are initialised in declaration order.
    CoreHarness harness;
    RoundGenerator rounds{harness.context()};
    AnswerJudge judge{harness.context(), rounds};
};

TEST_F(AnswerJudgeTest, AStepAcceptsExactlyTheImagesItsKeyCharactersAllow)
{
    struct Case {
        char shape;
        char color;
        std::vector<int> rightImages;
    };
    // The cases show image numbers running colour times 4 plus shape, so 6 is green (1) and star
    // (2), and a key character of '5' accepts any value in its place.
    const std::vector<Case> cases{
        {'2', '1', {6}},                // the green star only
        {'5', '3', {12, 13, 14, 15}},   // every yellow image
        {'0', '5', {0, 4, 8, 12}},      // every circle
        {'3', '0', {3}},                // the blue triangle only
    };
    for (const Case& c : cases) {
        for (int image = 0; image < 16; ++image) {
            SCOPED_TRACE(std::string("key ") + c.shape + "/" + c.color + ", image " + std::to_string(image));
            // A two-step key, so a right first click does not end the round.
            setKeys(std::string{c.shape, '0'}, std::string{c.color, '0'});
            // Clears the recorded operations, so that only the judge's own operations are checked.
            harness.take();
            judge.judge(image);
            const bool right = std::find(c.rightImages.begin(), c.rightImages.end(), image) != c.rightImages.end();
            EXPECT_EQ(harness.state.answerStep, right ? 1 : 0);
            const std::vector<RecordedOperation> operations = harness.take();
            ASSERT_FALSE(operations.empty());
            EXPECT_EQ(operations.back(), recorded::reseed(FixedTimeOfDay::tenInTheMorning));
            // A right click is followed by the reseed alone; a wrong one ends the round first.
            EXPECT_EQ(operations.size(), right ? 1U : 5U);
            EXPECT_EQ(operations.front(), right ? recorded::reseed(FixedTimeOfDay::tenInTheMorning)
                                                : recorded::hide(Control::Frame1));
        }
    }
}

TEST_F(AnswerJudgeTest, RightClickThatDoesNotCompleteTheKeyOnlyAdvancesAndReseeds)
{
    // At step 0 any shape is accepted with colour '2', red; image 8 is the red circle, so the
    // click is right but does not finish the two-step key.
    setKeys("55", "21");
    judge.judge(8);
    EXPECT_EQ(harness.take(), std::vector<RecordedOperation>{recorded::reseed(FixedTimeOfDay::tenInTheMorning)});
    EXPECT_EQ(harness.state.answerStep, 1);
    EXPECT_EQ(harness.window.captionOf(Label::trueans), "0");
}

TEST_F(AnswerJudgeTest, WrongClickEndsRoundAndArmsLongPause)
{
    for (int wrongStep : {1, 4}) {
        SCOPED_TRACE("wrong at step " + std::to_string(wrongStep));
        setKeys("5555", "0123");
        for (int step = 1; step < wrongStep; ++step)
            judge.judge((step - 1) * 4);
        harness.take();
        judge.judge(5);  // green, where the key wants blue first and yellow last
        // A wrong click sets Timer3 to 1000, where a completing click sets it to 800.
        const std::vector<RecordedOperation> expected{
            recorded::hide(Control::Frame1),       recorded::play(Player::mp, "incorrect.mp3"),
            recorded::caption(Label::Label1, ""),  recorded::interval(Timer::Timer3, 1000),
            recorded::reseed(FixedTimeOfDay::tenInTheMorning),
        };
        EXPECT_EQ(harness.take(), expected);
        EXPECT_EQ(harness.state.answerStep, 0);
        EXPECT_EQ(harness.window.captionOf(Label::trueans), "0");
    }
}

TEST_F(AnswerJudgeTest, CompletingClickRaisesTheScoreAndArmsShortPause)
{
    // The score is kept as the caption text, so "9" must turn into "10".
    harness.window.presetCaption(Label::trueans, "9");
    setKeys("31", "55");
    // Shape '3' with any colour accepts image 3, the blue triangle; the next step, shape '1' with
    // any colour, accepts image 13, the yellow square.
    judge.judge(3);
    harness.take();
    judge.judge(13);
    EXPECT_EQ(harness.take(), (std::vector<RecordedOperation>{
                                  recorded::caption(Label::trueans, "10"), recorded::hide(Control::Frame1),
                                  recorded::play(Player::mp, "correct.mp3"), recorded::caption(Label::Label1, ""),
                                  recorded::interval(Timer::Timer3, 800), recorded::reseed(FixedTimeOfDay::tenInTheMorning)}));
    EXPECT_EQ(harness.state.answerStep, 2) << "the completing click leaves the step at the key's length";
}

TEST_F(AnswerJudgeTest, RightColourWithWrongShapeIsWrongAndSoIsTheReverse)
{
    setKeys("2", "1");
    judge.judge(5);  // green square
    EXPECT_EQ(harness.state.answerStep, 0);
    setKeys("2", "1");
    judge.judge(10);  // red star
    EXPECT_EQ(harness.state.answerStep, 0);
    EXPECT_EQ(harness.window.captionOf(Label::trueans), "0");
}

TEST_F(AnswerJudgeTest, RoundAdvanceSetsTheFigureCountByRoundNumber)
{
    // Per the table, rounds up to 4 show 4 figures, rounds 5 to 11 show 5, and round 12 and later
    // show 6.
    const std::vector<std::pair<int, int>> roundToCount{{2, 4}, {4, 4}, {5, 5}, {11, 5}, {12, 6}, {40, 6}};
    for (const auto& [round, count] : roundToCount) {
        SCOPED_TRACE("into round " + std::to_string(round));
        // Set one below the target, because advanceRound raises the round number by one.
        harness.state.roundNo = static_cast<std::int16_t>(round - 1);
        // The random source is queued with one value and then three per figure before the new
        // round is made.
        harness.random.feed({{4, 10}});
        for (int i = 0; i < 2 * count + count; ++i)
            harness.random.feed({{0, 4}});
        harness.take();
        judge.advanceRound();
        EXPECT_EQ(harness.state.roundNo, round);
        EXPECT_EQ(harness.state.figureCount, count);
        const std::vector<RecordedOperation> operations = harness.take();
        ASSERT_FALSE(operations.empty());
        EXPECT_EQ(operations.front(), recorded::hide(Control::Frame1));
        EXPECT_EQ(operations.back(), recorded::interval(Timer::Timer3, 0)) << "the pause stops itself after the new round is made";
    }
}

TEST_F(AnswerJudgeTest, RoundNumberPastSixteenBitsIsAnInternalFault)
{
    // 32767 is the largest value of the 16-bit round number, and both calls must throw
    // InternalFault from there.
    harness.state.roundNo = 32767;
    EXPECT_THROW(judge.advanceRound(), InternalFault);
    EXPECT_THROW(judge.judge(16), InternalFault);
}

} // namespace
} // namespace brindova::test
