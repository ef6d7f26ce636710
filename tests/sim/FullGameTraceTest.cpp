/*
 * Plays whole games into a trace. A TestPlayer drives the TraceSession through act, which writes
 * every command to a script and hands it to the session, and the session writes the trace.
 * TraceChecker parses the trace, checks it against the game's clock, and returns counts the tests
 * compare. If anything failed, the script is saved to a file so the game can be replayed. The
 * second test first shows that a clean trace passes, then alters copies of it and intercepts the
 * checker's failures to show that each change is caught.
 */
#include "TraceChecker.h"

#include "core/ResultCoder.h"
#include "testsupport/RecordingResultCoders.h"
#include "testsupport/TestPlayer.h"
#include "sim/TraceSession.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace brindova {
namespace {

// A whole game played into a trace, as brindova-trace would print it for the same script.
class FullGameTraceTest : public ::testing::Test {
protected:
    void act(const ScriptCommand& command)
    {
        // The command goes into the script before it is handled, so a saved script still contains
        // the command that went wrong.
        script << command.text() << '\n';
        ASSERT_EQ(session.handle(command), TraceSession::Outcome::Continue) << command.text();
    }

    // Leaves the script of a failed game beside the test, to replay it with brindova-trace.
    void keepScriptIfFailed(const std::string& fileName)
    {
        // HasFailure covers every failure so far in this test, including those raised by the
        // checker.
        if (HasFailure()) {
            std::ofstream(fileName) << script.str();
            ADD_FAILURE() << "the script of this game is in " << fileName;
        }
    }

    // Label2's caption holds the seconds left; std::stoi throws if the caption is not a number.
    int secondsLeft() const { return std::stoi(session.game().window().captionOf(Label::Label2)); }

    std::ostringstream trace;
    std::ostringstream script;
    test::RecordingResultCoders resultCoders;
    // Members are built in the order they are declared: trace and resultCoders exist before the
    // session that holds them, and the session exists before the player that asks it for its game.
    TraceSession session{trace, resultCoders};
    TestPlayer player{session.game(), [this](const ScriptCommand& command) { act(command); }};
};

RoundAnswer answerForRound(int roundNo)
{
    // For rounds 1, 2, 3 and 4 this gives: right, wrong at the first step, right, and wrong at the
    // last step. The pattern then repeats.
    switch (roundNo % 4) {
    case 2: return RoundAnswer::WrongAtFirstStep;
    case 0: return RoundAnswer::WrongAtLastStep;
    default: return RoundAnswer::Right;
    }
}

// The player wins and loses rounds for most of the game, and times the last round it answers
// so that the pause after it runs past the end of the clock: the next round then starts under
// the result panel, where its Question button can no longer be pressed.
TEST_F(FullGameTraceTest, WholeGameFollowsEveryOrderTimeAndTextOfTheGame)
{
    player.act(ScriptCommand::of({EventKind::Load}));
    player.wait(700);
    player.act(ScriptCommand::of({EventKind::Command1Click}));  // under the intro panel: ignored
    player.act(ScriptCommand::of(Event{EventKind::Image1Click, 3}));   // ignored
    player.wait(800);
    player.act(ScriptCommand::of({EventKind::Label4Click}));
    player.act(ScriptCommand::of({EventKind::MediaPlayer1EndOfStream})); // the video was stopped: ignored

    // A bound this large keeps every wait from giving up; a false result only comes from a game
    // that never reaches the awaited state.
    const std::int64_t noLimit = 1'000'000;
    for (;;) {
        ASSERT_TRUE(player.waitUntil([&] { return player.questionButtonReady(); }, noLimit));
        // The round number also sets the pause below: round 3 waits 2500 ms, while round 4 waits
        // 150 + 40 × 4 = 310 ms.
        const int roundNo = session.game().state().roundNo;
        // Some rounds the player looks at the button for a while before pressing it.
        player.wait(roundNo % 3 == 0 ? 2500 : 150 + 40 * (roundNo % 5));
        player.act(ScriptCommand::of({EventKind::Command1Click}));
        ASSERT_TRUE(player.waitUntil([&] { return player.answerGridReady(); }, noLimit));
        // Once 15 seconds or fewer remain, this is the last round answered. The player waits for
        // the clock to show 1, waits 900 ms more, and answers right with steps 10 ms apart.
        if (secondsLeft() <= 15) {
            ASSERT_TRUE(player.waitUntil([&] { return secondsLeft() == 1; }, noLimit));
            player.wait(900);
            player.answer(RoundAnswer::Right, 10);
            break;
        }
        player.answer(answerForRound(roundNo), 120 + 30 * (roundNo % 4));
    }
    ASSERT_TRUE(player.waitUntil([&] { return player.gameOver(); }, noLimit));
    player.wait(3000);
    player.act(ScriptCommand::of({EventKind::Command1Click}));  // under the result panel: ignored
    player.act(ScriptCommand::of(Event{EventKind::Image1Click, 0}));   // ignored
    player.act(ScriptCommand::of({EventKind::Label4Click}));    // hidden: ignored
    player.act(ScriptCommand::state());

    test::TraceChecker checker;
    // The checker is given the parsed trace and the game's current time, which bounds the times it
    // checks.
    const test::CheckedGame game = checker.check(test::parseTrace(trace.str()), session.game().now());
    keepScriptIfFailed("full-game.script");

    // Game over comes exactly 90 000 ms after the game started.
    EXPECT_EQ(game.gameOverAt, game.gameStartedAt + 90'000);
    EXPECT_GE(game.wins, 5);
    EXPECT_GE(game.lossesAtFirstStep, 2);
    EXPECT_GE(game.lossesAtLaterStep, 1);
    // Exactly the figure counts 4, 5 and 6 must have appeared, and no others.
    EXPECT_EQ(game.figureCounts, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(game.resultText, "p: " + std::to_string(game.wins) + " " + std::to_string(game.roundAtGameOver));
    // The result coders received only one text, the same one the game showed.
    EXPECT_EQ(resultCoders.texts, std::vector<std::string>{game.resultText});
    EXPECT_EQ(game.roundsAdvancedAfterGameOver, 1);
    EXPECT_EQ(game.lastRound, game.roundAtGameOver + 1);
    EXPECT_TRUE(game.buttonShownUnderResultPanel);
    // The three presses after game over, on the Question button, an image and Label4, must each be
    // ignored.
    EXPECT_EQ(game.ignoredAfterGameOver, 3);
    EXPECT_GE(game.stateLines, game.lastRound);
}

// The checker itself must catch a trace that strays; a few deliberate faults show that it does.
TEST_F(FullGameTraceTest, CheckerRejectsATraceWithAWrongTimeOrderOrText)
{
    TestPlayer::Habits habits;
    // Answers follow the same pattern as the first test: a right answer every other round, with
    // wrong answers at the first and at the last step in between.
    habits.choose = [](const GameState& state) { return answerForRound(state.roundNo); };
    player.playWholeGame(habits);
    const std::vector<test::TraceLine> good = test::parseTrace(trace.str());
    {
        test::TraceChecker checker;
        checker.check(good, session.game().now());
        keepScriptIfFailed("checked-game.script");
        // If the clean trace failed, every fault below would pass for the wrong reason, so the
        // test stops here.
        ASSERT_FALSE(HasFailure()) << "the untouched trace must pass";
    }

    struct Fault {
        const char* name;
        std::function<bool(std::vector<test::TraceLine>&)> inject;  // false when nothing fitted
    };
    const auto findItem = [](std::vector<test::TraceLine>& lines, const std::string& item) {
        return std::find_if(lines.begin(), lines.end(), [&](const test::TraceLine& line) { return line.item == item; });
    };
    const std::vector<Fault> faults{
        {"a reveal tick one millisecond late",
         [](auto& lines) {
             for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                 if (lines[i].item == "event tick Timer1(2)") {
                     // The tick and the line after it both move 1 ms later, so the change keeps
                     // their order relative to each other.
                     ++lines[i].time, ++lines[i + 1].time;
                     return true;
                 }
             }
             return false;
         }},
        {"the grid hidden after the sound",
         [&](auto& lines) {
             const auto play = findItem(lines, "play mp \"incorrect.mp3\"");
             if (play == lines.end())
                 return false;
             // The sound's line changes places with the line just before it.
             std::iter_swap(play, play - 1);
             return true;
         }},
        {"a wrong result text",
         [&](auto& lines) {
             const auto text = std::find_if(lines.begin(), lines.end(), [](auto& line) { return line.item.rfind("text Text1", 0) == 0; });
             if (text == lines.end())
                 return false;
             // A result text that cannot match the game's wins and round number.
             text->item = "text Text1 \"p:  0 1\"";
             return true;
         }},
        {"the result text shown in place of its code",
         [&](auto& lines) {
             const auto text = std::find_if(lines.begin(), lines.end(), [](auto& line) { return line.item.rfind("text Text1", 0) == 0; });
             const auto code = std::find_if(lines.begin(), lines.end(), [](auto& line) { return line.item.rfind("makecode ", 0) == 0; });
             if (text == lines.end() || code == lines.end())
                 return false;
             // 9 is the length of "makecode ". The text is replaced with the makecode line's
             // content up to " -> ".
             text->item = "text Text1 " + code->item.substr(9, code->item.find(" -> ") - 9);
             return true;
         }},
        {"a missing clock tick",
         [&](auto& lines) {
             const auto tick = findItem(lines, "caption Label2 \"45\"");
             if (tick == lines.end())
                 return false;
             // Removes the caption line together with the line just before it.
             lines.erase(tick - 1, tick + 1);
             return true;
         }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        std::vector<test::TraceLine> bad = good;
        ASSERT_TRUE(fault.inject(bad));
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            // While the reporter is in scope, the checker's failures are collected in `failures`
            // instead of failing this test.
            test::TraceChecker checker;
            checker.check(bad, session.game().now());
        }
        // At least one failure must have been collected for each fault.
        EXPECT_GT(failures.size(), 0) << "the checker let the fault through";
    }
}

} // namespace
} // namespace brindova
