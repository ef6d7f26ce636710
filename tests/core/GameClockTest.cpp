/*
 * Tests GameClock's two tick handlers, with a RoundGenerator built on the same harness. The
 * countdown tick reads Label3 as a number and lowers it. On reaching 0 it generates the first
 * round and starts the game. The clock tick lowers Label2, and at 0 it plays the timeout sound and
 * stops the clock. It then writes the result text through the coder before showing the result
 * panel.
 */
#include "CoreHarness.h"

#include "core/GameClock.h"
#include "core/RoundGenerator.h"

#include <gtest/gtest.h>

namespace brindova::test {
namespace {

class GameClockTest : public ::testing::Test {
protected:
    // Scripts one round of type 4 with four figures, all drawn as 0.
    void scriptFirstRound()
    {
        // Type 4 of ten. Each (0, 16) draw is 1/32, which picks 0 for any bound up to 16, so
        // twelve of them serve the four figure codes and the eight draws of 4 alike.
        harness.random.feed({{4, 10}});
        for (int i = 0; i < 12; ++i)
            harness.random.feed({{0, 16}});
    }

    CoreHarness harness;
    RoundGenerator rounds{harness.context()};
    // rounds is declared before clock, which takes it, so it is built first.
    GameClock clock{harness.context(), rounds, harness.coders};
};

TEST_F(GameClockTest, CountdownShowsFourThreeTwoOneAndStartsTheGameOnItsFourthTick)
{
    for (const char* expected : {"3", "2", "1"}) {
        // Each of the first three ticks only rewrites Label3, counting down from the 4 it starts
        // at.
        clock.countdownTick();
        EXPECT_EQ(harness.take(), std::vector<RecordedOperation>{recorded::caption(Label::Label3, expected)});
    }
    scriptFirstRound();
    clock.countdownTick();
    // question() runs between hiding Label3 and stopping Timer4, so its hide of Frame1 and its
    // start of timer1(0) land there. Label3 is set back to 4 last.
    EXPECT_EQ(harness.take(), (std::vector<RecordedOperation>{
                                  recorded::caption(Label::Label3, "0"), recorded::hide(Control::Label3),
                                  recorded::hide(Control::Frame1), recorded::interval(timer1(0), 30),
                                  recorded::interval(Timer::Timer4, 0), recorded::play(Player::mp2, "heart.mp3"),
                                  recorded::repeat(Player::mp2, 0), recorded::interval(Timer::Timer5, 1000),
                                  recorded::show(Control::Shape1), recorded::show(Control::Shape2),
                                  recorded::show(Control::trueans), recorded::show(Control::Label2),
                                  recorded::caption(Label::Label3, "4")}));
    EXPECT_EQ(harness.state.figureCount, 4);
    EXPECT_EQ(harness.state.roundNo, 1);
}

TEST_F(GameClockTest, NinetiethClockTickEndsTheGameWithTheResultCode)
{
    harness.state.roundNo = 7;
    harness.window.presetCaption(Label::trueans, "5");
    // 89 ticks take Label2 to 1, so the next tick reaches 0.
    for (int tick = 1; tick < 90; ++tick)
        clock.clockTick();
    EXPECT_EQ(harness.window.captionOf(Label::Label2), "1");
    harness.take();
    clock.clockTick();
    EXPECT_EQ(harness.take(), (std::vector<RecordedOperation>{
                                  recorded::caption(Label::Label2, "0"), recorded::play(Player::mp, "timeout.mp3"),
                                  recorded::stop(Player::mp2), recorded::interval(Timer::Timer5, 0),
                                  recorded::text(RecordingResultCoders::codeOf("p: 5 7")), recorded::show(Control::Frame3),
                                  recorded::show(Control::Text1), recorded::hide(Control::Label4)}));
    // The coder got "p: ", the trueans caption 5, a space and round 7.
    EXPECT_EQ(harness.coders.texts, std::vector<std::string>{"p: 5 7"});
}

TEST_F(GameClockTest, ResultTextJoinsScoreCaptionAndRoundNumber)
{
    const std::vector<std::tuple<std::string, int, std::string>> cases{
        {"5", 7, "p: 5 7"}, {"0", 1, "p: 0 1"}, {"12", 20, "p: 12 20"}};
    for (const auto& [score, round, text] : cases) {
        // Label2 is set to 1 before each case, so a single tick ends the game and texts.back()
        // holds that case's text.
        harness.window.presetCaption(Label::Label2, "1");
        harness.window.presetCaption(Label::trueans, score);
        harness.state.roundNo = static_cast<std::int16_t>(round);
        clock.clockTick();
        EXPECT_EQ(harness.coders.texts.back(), text);
    }
}

// A coder that fails abandons game over where it stands: the sounds and the stopped clock stay,
// the result panel is not shown.
TEST_F(GameClockTest, FailingCoderAbandonsGameOverBeforeThePanel)
{
    harness.window.presetCaption(Label::Label2, "1");
    harness.coders.outOfOrder = true;
    EXPECT_THROW(clock.clockTick(), std::runtime_error);
    EXPECT_EQ(harness.take(), (std::vector<RecordedOperation>{
                                  recorded::caption(Label::Label2, "0"), recorded::play(Player::mp, "timeout.mp3"),
                                  recorded::stop(Player::mp2), recorded::interval(Timer::Timer5, 0)}));
}

TEST_F(GameClockTest, CaptionThatIsNotANumberIsAnInternalFault)
{
    // The countdown parses Label3's caption; text that is no number raises InternalFault instead
    // of counting.
    harness.window.presetCaption(Label::Label3, "four");
    EXPECT_THROW(clock.countdownTick(), InternalFault);
}

} // namespace
} // namespace brindova::test
