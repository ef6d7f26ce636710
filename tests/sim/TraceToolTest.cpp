/*
 * Runs the built brindova-trace program as its own process and checks its exit status and trace: 2
 * after a bad script line, 3 after a fault of the game, 0 for the demo game played to its result.
 * `runTool` goes through a shell with the script and trace as files in a scratch folder, so the
 * trace is read only after the tool ends; the pipe test instead forks and execs the tool and talks
 * to it line by line, to show each command is answered before the next is read.
 */
#include "TraceChecker.h"

#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace brindova {
namespace {

struct ToolRun {
    int status = -1;  // the exit status, or -1 when the tool did not exit normally
    std::string output;
};

// Runs brindova-trace on a script through a shell, as a user would.
ToolRun runTool(const std::string& script)
{
    const test::ScratchFolder folder("trace");
    const std::filesystem::path input = folder.write("game.script", script);
    const std::filesystem::path output = folder / "game.trace";
    // The shell redirects the script file to standard input and standard output to the trace file.
    const std::string command = std::string("'") + BRINDOVA_TRACE + "' < '" + input.string() + "' > '" + output.string() + "'";
    const int raw = std::system(command.c_str());
    ToolRun run;
    // std::system gives -1 when no shell could run, and WIFEXITED is false when the tool was ended
    // by a signal; both leave status at -1.
    if (raw != -1 && WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    // The trace is read whatever the status, so a failing test can show what was written.
    run.output = folder.read("game.trace");
    return run;
}

std::string lastLine(const std::string& output)
{
    const std::vector<test::TraceLine> lines = test::parseTrace(output);
    // An empty trace gives an empty string, which no expectation matches.
    return lines.empty() ? "" : std::to_string(lines.back().time) + " " + lines.back().item;
}

TEST(TraceToolTest, BadLineEndsTheToolWithStatusTwoAndAnErrorNamingTheFault)
{
    struct Case {
        std::string line;
        std::string error;
    };
    // Each case is a bad line with a part of its error; the message is quoted as JSON, so its
    // inner quotes appear as \". A number past 64 bits is refused as milliseconds, and both a
    // plain line and a comment over 4096 bytes are refused on length alone.
    const std::vector<Case> cases{
        {"wiat 100", R"(unknown command \"wiat\")"},
        {"click", R"(\"click\" needs a control)"},
        {"click Image1 16", R"(the index of Image1 must be a whole number 0..15, not \"16\")"},
        {"click Frame1", R"(cannot click \"Frame1\")"},
        {"wait -1", R"(\"wait\" needs a whole number of milliseconds)"},
        {"wait 18446744073709551616", "milliseconds"},
        {"clock 90000", "below 86400"},
        {"end mp2", R"(\"end\" takes the form \"end MediaPlayer1\")"},
        {"fail", R"(\"fail\" takes the form \"fail makecode\")"},
        {"state now", R"(\"state\" takes the form \"state\")"},
        {std::string("\x01\xc3\x28 \x7f"), "unknown command \\\"\xEF\xBF\xBD\xEF\xBF\xBD(\\\""},
        {std::string(100'000, 'x'), "the line is longer than 4096 bytes"},
        {"# " + std::string(5'000, 'c'), "the line is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        const ToolRun run = runTool("load\nwait 250\n" + c.line + "\nstate\n");
        EXPECT_EQ(run.status, 2);
        const std::string last = lastLine(run.output);
        // rfind from position 0 checks that the last line begins with the time and line number.
        EXPECT_EQ(last.rfind("250 error \"line 3: ", 0), 0u) << last.substr(0, 200);
        EXPECT_NE(last.find(c.error), std::string::npos) << last.substr(0, 200);
        // With its spaces, " state " matches only a traced state item.
        EXPECT_EQ(run.output.find(" state "), std::string::npos) << "nothing runs after a bad line";
    }
}

TEST(TraceToolTest, FaultOfTheGameEndsTheToolWithStatusThree)
{
    const ToolRun run = runTool("load\nclick Label4\nfail makecode\nwait 100000\nstate\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(lastLine(run.output), R"x(94000 error "не удалось составить код результата (the result coder failed to make a code for \"p: 0 1\", as the script asked)")x");
}

TEST(TraceToolTest, DemoScriptPlaysAWholeGameToItsResult)
{
    std::ifstream demo(BRINDOVA_DEMO_SCRIPT);
    ASSERT_TRUE(demo) << BRINDOVA_DEMO_SCRIPT;
    const std::string script((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
    const ToolRun run = runTool(script);
    EXPECT_EQ(run.status, 0);
    // The demo has to produce both a correct and an incorrect answer, a result code and the shown
    // text box, with no error anywhere.
    for (const char* part : {" event click Label4\n", " event click Command1\n", " event click Image1(", " play mp \"correct.mp3\"\n",
                             " play mp \"incorrect.mp3\"\n", " makecode \"p: ", " show Text1\n"})
        EXPECT_NE(run.output.find(part), std::string::npos) << part;
    EXPECT_EQ(run.output.find(" error "), std::string::npos);
}

// A program that drives the game through pipes sees each command's trace before it sends the next.
TEST(TraceToolTest, AnswersEachCommandBeforeTheNextArrives)
{
    int toTool[2], fromTool[2];
    ASSERT_EQ(::pipe(toTool), 0);
    ASSERT_EQ(::pipe(fromTool), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(toTool[0], STDIN_FILENO);
        ::dup2(fromTool[1], STDOUT_FILENO);
        ::close(toTool[1]);
        ::close(fromTool[0]);
        ::execl(BRINDOVA_TRACE, BRINDOVA_TRACE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toTool[0]);
    ::close(fromTool[1]);
    // With SIGPIPE ignored, writing to a tool that has already exited fails with an error instead
    // of ending the test process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string received;
    // True only when the whole line went out in one write.
    const auto send = [&](const std::string& line) { return ::write(toTool[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()); };
    // Reads until the wanted text has arrived, the tool closes its output, or 10 s pass; each poll
    // waits at most 100 ms so the deadline is checked.
    const auto awaitText = [&](const std::string& wanted) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (received.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
            pollfd readable{fromTool[0], POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t count = ::read(fromTool[0], buffer, sizeof buffer);
            // 0 means the tool closed its output; a read error also ends the wait.
            if (count <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(count));
        }
        return received.find(wanted) != std::string::npos;
    };

    EXPECT_TRUE(send("load\n"));
    EXPECT_TRUE(awaitText("0 play MediaPlayer1 \"intro.avi\"\n")) << received;
    // Two commands in one write: the caption at 1000 ms shows the wait ran after the skip.
    EXPECT_TRUE(send("click Label4\nwait 1000\n"));
    EXPECT_TRUE(awaitText("1000 caption Label3 \"3\"\n")) << received;
    EXPECT_TRUE(send("state\n"));
    // The state appears while the tool's input is still open, so it was answered without waiting
    // for the end of input.
    EXPECT_TRUE(awaitText("1000 state {")) << received;

    ::close(toTool[1]);
    // Once its input is closed the tool should end; waitpid then collects its exit status.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fromTool[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace brindova
