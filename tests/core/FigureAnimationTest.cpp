/*
 * Tests FigureAnimation against the recording harness. The reveal opens the row one slot at a
 * time, six frames per slot, and passes from one Timer1 element to the next. The question button
 * starts a hide that closes every slot together, from frame 5 down to 0. Each test sets the state,
 * calls a tick or click handler directly and compares the recorded operations in order. The
 * picture numbers expected are the figure code plus one.
 */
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
        // Four figure codes and two empty slots; the expected picture numbers below are these
        // codes plus one, so 0, 6, 15, 9 give 1, 7, 16, 10. Each test sets figureCount itself.
        harness.state.figures = {0, 6, 15, 9, -1, -1};
        harness.state.questionText = "Цвета фигур по порядку";
    }

    // Plays the reveal the way the timers would: each tick on the timer that is running.
    std::vector<RecordedOperation> reveal()
    {
        harness.state.revealFrame = 0;
        int slot = 0;
        std::vector<RecordedOperation> all;
        // Six frames per slot, so a row of 4 takes 24 ticks.
        for (int tick = 0; tick < 6 * harness.state.figureCount; ++tick) {
            animation.revealTick(slot);
            for (const RecordedOperation& operation : harness.take()) {
                all.push_back(operation);
                // Only a start moves the slot; stopping writes period 0. The check skips timers
                // that timer1Slot maps to no slot.
                const bool started = operation.kind == RecordedOperation::Kind::Interval && operation.number > 0;
                if (started && timer1Slot(operation.timer()))
                    slot = *timer1Slot(operation.timer());
            }
        }
        return all;
    }

    // The harness is declared before the animation, and members are built in declaration order, so
    // it exists when animation's initializer calls harness.context().
    CoreHarness harness;
    FigureAnimation animation{harness.context()};
};

TEST_F(FigureAnimationTest, RevealOpensEachSlotFrameByFrameAndShowsTheButtonLast)
{
    harness.state.figureCount = 4;
    const std::vector<RecordedOperation> operations = reveal();

    std::vector<RecordedOperation> expected;
    const std::array<int, 4> arrays{1, 7, 16, 10};
    for (int slot = 0; slot < 4; ++slot) {
        for (int frame = 0; frame < 6; ++frame)
            expected.push_back(recorded::picture(slot, arrays[slot], frame));
        // After its sixth frame each slot stops its own Timer1 element and, except for the last
        // slot, starts the next one at 30.
        expected.push_back(recorded::interval(timer1(slot), 0));
        if (slot < 3)
            expected.push_back(recorded::interval(timer1(slot + 1), 30));
    }
    expected.push_back(recorded::show(Control::Command1));
    expected.push_back(recorded::show(Control::Label1));
    EXPECT_EQ(operations, expected);
    // revealFrame is back at 0 once the last slot is done.
    EXPECT_EQ(harness.state.revealFrame, 0);
}

TEST_F(FigureAnimationTest, LastOfSixSlotsStartsNoFurtherTimer)
{
    harness.state.figureCount = 6;
    harness.state.figures = {1, 2, 3, 4, 5, 6};
    const std::vector<RecordedOperation> operations = reveal();
    // Expected last four: slot 5 at frame 5 with picture 7 (code 6 plus one), the stop of its own
    // timer, then the button and the label, with no Timer1 start between them.
    ASSERT_GE(operations.size(), 4U);
    EXPECT_EQ(std::vector<RecordedOperation>(operations.end() - 4, operations.end()),
              (std::vector<RecordedOperation>{recorded::picture(5, 7, 5), recorded::interval(timer1(5), 0),
                                              recorded::show(Control::Command1), recorded::show(Control::Label1)}));
}

TEST_F(FigureAnimationTest, QuestionButtonShowsTheQuestionAndStartsTheHide)
{
    animation.questionButtonClick();
    EXPECT_EQ(harness.take(), (std::vector<RecordedOperation>{recorded::interval(Timer::Timer2, 25),
                                                               recorded::caption(Label::Label1, "Цвета фигур по порядку"),
                                                               recorded::hide(Control::Command1)}));
    // hideFrame 5 gives the hide six frames, 5 down to 0.
    EXPECT_EQ(harness.state.hideFrame, 5);
}

TEST_F(FigureAnimationTest, HideClosesAllFiguresTogetherThenShowsTheGridOnTheSixthTick)
{
    harness.state.figureCount = 4;
    animation.questionButtonClick();
    harness.take();
    // Each hideTick draws every figure at the current frame and the next tick comes one lower.
    // Only the tick at frame 0, the sixth after the click, stops Timer2 and shows the grid.
    for (int frame = 5; frame >= 0; --frame) {
        animation.hideTick();
        std::vector<RecordedOperation> expected;
        const std::array<int, 4> arrays{1, 7, 16, 10};
        for (int slot = 0; slot < 4; ++slot)
            expected.push_back(recorded::picture(slot, arrays[slot], frame));
        if (frame == 0) {
            expected.push_back(recorded::interval(Timer::Timer2, 0));
            expected.push_back(recorded::show(Control::Frame1));
        }
        EXPECT_EQ(harness.take(), expected) << "frame " << frame;
    }
}

TEST_F(FigureAnimationTest, SlotThatHoldsNoFigureKeepsItsPicture)
{
    harness.state.figureCount = 5;
    // figureCount is 5 but slot 4 holds -1; at frame 3 nothing is stopped, only pictures are set.
    harness.state.hideFrame = 3;
    animation.hideTick();
    // See issue 22: each of the four figures gets its frame, once; slot 4 holds no code and is left alone.
    EXPECT_EQ(harness.take(), (std::vector<RecordedOperation>{recorded::picture(0, 1, 3), recorded::picture(1, 7, 3),
                                                               recorded::picture(2, 16, 3), recorded::picture(3, 10, 3)}));
}

TEST_F(FigureAnimationTest, SlotIndexOutsideTheRowIsAnInternalFault)
{
    harness.state.figureCount = 6;
    // Valid slots run from 0 to figureCount - 1, so both 6 and -1 raise InternalFault.
    EXPECT_THROW(animation.revealTick(6), InternalFault);
    EXPECT_THROW(animation.revealTick(-1), InternalFault);
}

} // namespace
} // namespace brindova::test
