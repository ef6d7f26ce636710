/*
 * Tests IntroSequence. load seeds the random source from the fixed time of day before the intro
 * video plays. endIntro closes and empties the video player, plays the start sound and starts
 * Timer4 at 1000.
 */
#include "CoreHarness.h"

#include "core/IntroSequence.h"

#include <gtest/gtest.h>

namespace brindova::test {
namespace {

TEST(IntroSequenceTest, LoadSeedsTheRandomSourceBeforeTheVideoOpens)
{
    CoreHarness harness;
    IntroSequence(harness.context()).load();
    EXPECT_EQ(harness.take(), (std::vector<RecordedOperation>{recorded::reseed(FixedTimeOfDay::tenInTheMorning),
                                                               recorded::play(Player::MediaPlayer1, "intro.avi")}));
}

TEST(IntroSequenceTest, EndOfIntroReleasesTheVideoPlaysTheStartSoundAndStartsTheCountdown)
{
    CoreHarness harness;
    IntroSequence intro(harness.context());
    const std::vector<RecordedOperation> expected{
        recorded::hide(Control::MediaPlayer1),          recorded::hide(Control::Frame3),
        recorded::stop(Player::MediaPlayer1),           recorded::fileName(Player::MediaPlayer1, ""),
        recorded::play(Player::mp, "start.mp3"),        recorded::interval(Timer::Timer4, 1000),
    };
    intro.endIntro();
    EXPECT_EQ(harness.take(), expected);
    // Run again, the steps repeat as they stand: the start sound restarts, the countdown's period too.
    intro.endIntro();
    EXPECT_EQ(harness.take(), expected);
    // Label3 still reads 4 afterwards, the value the countdown counts down from.
    EXPECT_EQ(harness.window.captionOf(Label::Label3), "4");
}

} // namespace
} // namespace brindova::test
