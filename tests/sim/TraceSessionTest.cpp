/*
 * Tests of TraceSession, which takes script lines one at a time and writes a timed trace of
 * events, operations, reseeds, ignored commands and errors to a stream. Each test feeds a script
 * through `run`, then filters the captured trace with `linesWith` or parses it with parseTrace,
 * and compares times and items. The outcome of the session tells the kind of ending: Continue for
 * a script that ran, BadInput for a refused line, Fault for a failure of the game.
 */
#include "TraceChecker.h"

#include "core/ResultCoder.h"
#include "testsupport/RecordingResultCoders.h"
#include "sim/TraceSession.h"
#include "sim/VirtualTimers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace brindova {
namespace {

// Runs script lines through one session and keeps what it printed.
class TraceSessionTest : public ::testing::Test {
protected:
    // Lines are handled in order until an outcome other than Continue, so nothing after a bad line
    // or a fault is handled; an empty script gives Continue.
    TraceSession::Outcome run(const std::string& script)
    {
        std::istringstream lines(script);
        std::string line;
        TraceSession::Outcome outcome = TraceSession::Outcome::Continue;
        while (outcome == TraceSession::Outcome::Continue && std::getline(lines, line))
            outcome = session.handleLine(line);
        return outcome;
    }

    // Each matching item comes back as "TIME ITEM", for example "2500 reseed 36002.5", so one
    // string compare checks both.
    std::vector<std::string> linesWith(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const test::TraceLine& line : test::parseTrace(out.str())) {
            if (line.item.find(part) != std::string::npos)
                found.push_back(std::to_string(line.time) + " " + line.item);
        }
        return found;
    }

    std::ostringstream out;
    test::RecordingResultCoders resultCoders;
    // `session` is built from `out` and `resultCoders`, so those two must stay declared before it.
    TraceSession session{out, resultCoders};
};

TEST_F(TraceSessionTest, TimeOfDayStartsAtTenAndRunsOnWithTheVirtualClockFromEachClockCommand)
{
    ASSERT_EQ(run("wait 2500\nload\nclock 50000.25\nwait 2000\nclick Label4\nwait 4720\nclick Command1\nwait 150\n"
                  "click Image1 0\n"),
              TraceSession::Outcome::Continue);
    const std::vector<std::string> reseeds = linesWith("reseed");
    // At least the reseed at load and the one at the answer click.
    ASSERT_GE(reseeds.size(), 2u);
    // The time of day starts at 36000 s: at 2500 ms it reads 36000 + 2.5 = 36002.5.
    EXPECT_EQ(reseeds.front(), "2500 reseed 36002.5");
    // The first round is drawn at 8500 ms (some question types reseed then); the answer click at 9370.
    for (std::size_t i = 1; i + 1 < reseeds.size(); ++i)
        EXPECT_EQ(reseeds[i], "8500 reseed 50006.25");
    // After the clock command at 2500 ms set 50000.25, the answer click 6870 ms later reads
    // 50000.25 + 6.87 = 50007.12; the draw at 8500 ms reads 50006.25.
    EXPECT_EQ(reseeds.back(), "9370 reseed 50007.12");
}

TEST_F(TraceSessionTest, TimeOfDayWrapsAtMidnight)
{
    ASSERT_EQ(run("clock 86399.5\nwait 1000\nload\n"), TraceSession::Outcome::Continue);
    // 86399.5 s plus the 1 s waited passes 86400 and wraps to 0.5.
    EXPECT_EQ(linesWith("reseed"), (std::vector<std::string>{"1000 reseed 0.5"}));
}

TEST_F(TraceSessionTest, EndOfTheIntroVideoDoesWhatSkipDoes)
{
    // A second session plays the same steps with the skip click, as the trace to match.
    std::ostringstream skipped;
    TraceSession other(skipped, resultCoders);
    for (const char* line : {"load", "wait 1200", "click Label4", "wait 5000"})
        ASSERT_EQ(other.handleLine(line), TraceSession::Outcome::Continue);
    ASSERT_EQ(run("load\nwait 1200\nend MediaPlayer1\nwait 5000\n"), TraceSession::Outcome::Continue);

    std::string expected = skipped.str();
    // 18 is the length of "event click Label4"; only that event line may differ.
    expected.replace(expected.find("event click Label4"), 18, "event end MediaPlayer1");
    EXPECT_EQ(out.str(), expected);
}

TEST_F(TraceSessionTest, EventsThatCouldNotHappenAreIgnoredAndReported)
{
    // Before load no click or video end is possible, a second load is ignored, Command1 and Image1
    // cannot be clicked right after load, and after the skip neither Label4 nor the video end can
    // come again; none of these stops the session, and only two events are traced.
    ASSERT_EQ(run("click Label4\nend MediaPlayer1\nload\nload\nclick Command1\nclick Image1 15\nclick Label4\n"
                  "click Label4\nend MediaPlayer1\n"),
              TraceSession::Outcome::Continue);
    EXPECT_EQ(linesWith("ignored"),
              (std::vector<std::string>{"0 ignored click Label4", "0 ignored end MediaPlayer1", "0 ignored load",
                                        "0 ignored click Command1", "0 ignored click Image1 15",
                                        "0 ignored click Label4", "0 ignored end MediaPlayer1"}));
    EXPECT_EQ(linesWith("event"), (std::vector<std::string>{"0 event load", "0 event click Label4"}));
}

TEST_F(TraceSessionTest, BadLineIsReportedWithItsNumberAndStopsTheSession)
{
    EXPECT_EQ(run("# a game\n\nload\nwait 250\nclick Image1 16\nstate\n"), TraceSession::Outcome::BadInput);
    const std::vector<test::TraceLine> lines = test::parseTrace(out.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().time, 250);
    EXPECT_EQ(lines.back().item, R"(error "line 5: the index of Image1 must be a whole number 0..15, not \"16\"")");
}

// Enough waits reach the end of the virtual clock; the wait that would pass it is refused like a
// bad line, and the trace never shows a time past the end (or, wrapped round, below zero).
TEST_F(TraceSessionTest, WaitPastTheEndOfTheVirtualClockIsABadLineAndMovesNothing)
{
    constexpr std::int64_t last = VirtualTimers::lastTime;
    ASSERT_EQ(session.handle(ScriptCommand::wait(last - 100)), TraceSession::Outcome::Continue);
    EXPECT_EQ(run("load\nwait 100\nwait 1\nstate\n"), TraceSession::Outcome::BadInput);
    const std::vector<test::TraceLine> lines = test::parseTrace(out.str());
    ASSERT_FALSE(lines.empty());
    for (const test::TraceLine& line : lines) {
        EXPECT_GE(line.time, last - 100) << line.item;
        EXPECT_LE(line.time, last) << line.item;
    }
    EXPECT_EQ(lines.back().time, last);
    EXPECT_EQ(lines.back().item, "error \"line 3: the virtual clock ends at " + std::to_string(last) + " ms: it cannot move on 1 ms from "
                                     + std::to_string(last) + " ms\"");
    // The refused wait moved neither the trace's time nor the game's clock.
    EXPECT_EQ(session.game().now(), last);
}

TEST_F(TraceSessionTest, FailingResultCoderIsAFaultAtGameOverAfterTheStepsBeforeIt)
{
    // The failing coder turns game over at 94000 ms into a fault; the Timer5 stop of that handler
    // is still traced before the error, and no makecode line appears.
    EXPECT_EQ(run("load\nclick Label4\nfail makecode\nwait 100000\n"), TraceSession::Outcome::Fault);
    const std::vector<test::TraceLine> lines = test::parseTrace(out.str());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].time, 94000);
    EXPECT_EQ(lines[lines.size() - 2].item, "interval Timer5 0");
    EXPECT_EQ(lines.back().time, 94000);
    EXPECT_EQ(lines.back().item, R"x(error "не удалось составить код результата (the result coder failed to make a code for \"p: 0 1\", as the script asked)")x");
    EXPECT_TRUE(linesWith("makecode").empty());
}

TEST_F(TraceSessionTest, StateLineShowsTheGameAsItStands)
{
    ASSERT_EQ(run("load\nclick Label4\nwait 4000\nstate\n"), TraceSession::Outcome::Continue);
    const std::vector<std::string> states = linesWith("state");
    ASSERT_EQ(states.size(), 1u);
    // The "4000 state " prefix is cut off so that only the JSON object is parsed.
    const nlohmann::json state = nlohmann::json::parse(states.front().substr(std::string("4000 state ").size()));
    EXPECT_EQ(state["figureCount"], 4);
    EXPECT_EQ(state["roundNo"], 1);
    EXPECT_EQ(state["captions"]["Label3"], "4");
    // The expected array is in the byte order of the names, which the comparison requires exactly.
    EXPECT_EQ(state["shown"], nlohmann::json({"Label2", "Label4", "Shape1", "Shape2", "figure(0)", "figure(1)",
                                              "figure(2)", "figure(3)", "figure(4)", "figure(5)", "trueans"}));
}

} // namespace
} // namespace brindova
