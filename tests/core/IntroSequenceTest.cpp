#include "CoreHarness.h"

#include "core/IntroSequence.h"

#include <gtest/gtest.h>

namespace brindova::test {
namespace {

TEST(IntroSequence, LoadSeedsTheRandomSourceBeforeTheVideoOpens)
{
    CoreHarness harness;
    IntroSequence(harness.context()).load();
    EXPECT_EQ(harness.takeLines(), (std::vector<std::string>{"reseed 36000", "play MediaPlayer1 \"intro.avi\""}));
}

TEST(IntroSequence, EndOfIntroReleasesTheVideoPlaysTheStartSoundAndStartsTheCountdown)
{
    CoreHarness harness;
    IntroSequence intro(harness.context());
    const std::vector<std::string> expected{"hide MediaPlayer1", "hide Frame3", "stop MediaPlayer1",
                                            "filename MediaPlayer1 \"\"", "play mp \"start.mp3\"", "interval Timer4 1000"};
    intro.endIntro();
    EXPECT_EQ(harness.takeLines(), expected);
    // Run again, the steps repeat as they stand: the start sound restarts, the countdown's period too.
    intro.endIntro();
    EXPECT_EQ(harness.takeLines(), expected);
    EXPECT_EQ(harness.window.captionOf(Label::Label3), "4");
}

} // namespace
} // namespace brindova::test
