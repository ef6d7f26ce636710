#include "CoreHarness.h"

#include "core/FigureAnimation.h"
#include "core/InternalFault.h"

#include <gtest/gtest.h>

namespace brindova::test {
namespace {

class FigureAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness.state.figures = {0, 6, 15, 9, -1, -1};
        harness.state.questionText = "Цвета фигур по порядку";
    }

    // Plays the reveal the way the timers would: each tick on the timer that is running.
    std::vector<std::string> reveal()
    {
        harness.state.revealFrame = 0;
        int slot = 0;
        std::vector<std::string> all;
        for (int tick = 0; tick < 6 * harness.state.figureCount; ++tick) {
            animation.revealTick(slot);
            for (const RecordedOperation& operation : harness.record.operations()) {
                all.push_back(traceText(operation));
                const bool started = operation.kind == RecordedOperation::Kind::Interval && operation.number > 0;
                if (started && timer1Slot(operation.timer()))
                    slot = *timer1Slot(operation.timer());
            }
            harness.record.clear();
        }
        return all;
    }

    CoreHarness harness;
    FigureAnimation animation{harness.context()};
};

TEST_F(FigureAnimationTest, RevealOpensEachSlotFrameByFrameAndShowsTheButtonLast)
{
    harness.state.figureCount = 4;
    const std::vector<std::string> lines = reveal();

    std::vector<std::string> expected;
    const std::array<int, 4> arrays{1, 7, 16, 10};
    for (int slot = 0; slot < 4; ++slot) {
        for (int frame = 0; frame < 6; ++frame)
            expected.push_back("picture figure(" + std::to_string(slot) + ") Picture" + std::to_string(arrays[slot]) +
                               "(" + std::to_string(frame) + ")");
        expected.push_back("interval Timer1(" + std::to_string(slot) + ") 0");
        if (slot < 3)
            expected.push_back("interval Timer1(" + std::to_string(slot + 1) + ") 30");
    }
    expected.push_back("show Command1");
    expected.push_back("show Label1");
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(harness.state.revealFrame, 0);
}

TEST_F(FigureAnimationTest, LastOfSixSlotsStartsNoFurtherTimer)
{
    harness.state.figureCount = 6;
    harness.state.figures = {1, 2, 3, 4, 5, 6};
    const std::vector<std::string> lines = reveal();
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"picture figure(5) Picture7(5)", "interval Timer1(5) 0", "show Command1",
                                        "show Label1"}));
}

TEST_F(FigureAnimationTest, QuestionButtonShowsTheQuestionAndStartsTheHide)
{
    animation.questionButtonClick();
    EXPECT_EQ(harness.takeLines(), (std::vector<std::string>{"interval Timer2 25",
                                                             "caption Label1 \"Цвета фигур по порядку\"",
                                                             "hide Command1"}));
    EXPECT_EQ(harness.state.hideFrame, 5);
}

TEST_F(FigureAnimationTest, HideClosesAllFiguresTogetherThenShowsTheGridOnTheSixthTick)
{
    harness.state.figureCount = 4;
    animation.questionButtonClick();
    harness.takeLines();
    for (int frame = 5; frame >= 0; --frame) {
        animation.hideTick();
        std::vector<std::string> expected;
        const std::array<int, 4> arrays{1, 7, 16, 10};
        for (int slot = 0; slot < 4; ++slot)
            expected.push_back("picture figure(" + std::to_string(slot) + ") Picture" + std::to_string(arrays[slot]) +
                               "(" + std::to_string(frame) + ")");
        if (frame == 0) {
            expected.push_back("interval Timer2 0");
            expected.push_back("show Frame1");
        }
        EXPECT_EQ(harness.takeLines(), expected) << "frame " << frame;
    }
}

TEST_F(FigureAnimationTest, SlotThatHoldsNoFigureKeepsItsPicture)
{
    harness.state.figureCount = 5;
    harness.state.hideFrame = 3;
    animation.hideTick();
    // See issue 22: each of the four figures gets its frame, once; slot 4 holds no code and is left alone.
    std::vector<int> boxes;
    for (const RecordedOperation& operation : harness.record.operations()) {
        ASSERT_EQ(operation.kind, RecordedOperation::Kind::Picture) << operation;
        boxes.push_back(operation.target);
    }
    EXPECT_EQ(boxes, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(FigureAnimationTest, SlotIndexOutsideTheRowIsAnInternalFault)
{
    harness.state.figureCount = 6;
    EXPECT_THROW(animation.revealTick(6), InternalFault);
    EXPECT_THROW(animation.revealTick(-1), InternalFault);
}

} // namespace
} // namespace brindova::test
