/*
 * Runs the brindova-code program and the headless trace program as child processes through
 * posix_spawn, then checks what each run leaves behind. The CliTest fixture writes a good key file
 * and a broken one before each test. runProgram builds the child's environment without any
 * inherited key setting, adds one only when a key file name is given, feeds a scratch file as
 * standard input, and captures stdout and stderr in files. It waits up to a deadline and returns
 * an Outcome. The tests compare exit codes, CSV or JSON rows and the one-line stderr summary, and
 * check that key text never reaches stderr.
 */
#include "Samples.h"
#include "testsupport/Eventually.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

// Declared so that the child's environment can be built from the parent's, with the key setting
// removed.
extern char** environ;

namespace brindova::resultcoder {
namespace {

namespace fs = std::filesystem;

// Holds what one run left behind. exitCode stays -1, and out and err stay empty, when the spawn
// failed or the deadline passed. A signal also gives -1, but the captured output is still read.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Written to receiver.key and parsed in process by receiverKey, so codes made here and by the
// program share a key. Each decode case also searches stderr for it to catch a leaked key.
constexpr const char* receiverHex = "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210";

// Runs brindova-code as a receiver would, with the key setting given and nothing else of ours.
class CliTest : public ::testing::Test {
protected:
    // receiver.key holds the hex plus a newline. broken.key keeps only the first 63 characters and
    // puts 'x' in place of the 64th, so reading it fails at character 64, which the "character 64
    // is not one" cases expect.
    void SetUp() override
    {
        m_folder.write("receiver.key", std::string(receiverHex) + "\n");
        m_folder.write("broken.key", std::string(receiverHex).substr(0, 63) + "x\n");
    }

    // Runs the program with the given standard input; a run that outlasts the deadline is a hang,
    // and is killed so that the test can say so.
    Outcome runProgram(const char* program, std::vector<std::string> args, const std::string& keyFileName = "",
                       const std::string& input = "") const
    {
        // Copies every inherited entry except those starting with the key-file variable name, so a
        // key setting in the runner's own environment cannot change a result. Because the match is
        // on a prefix, any variable whose name begins with that name is dropped as well.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            if (!std::string_view(*entry).starts_with(keyFileVariable))
                environment.emplace_back(*entry);
        // An empty name means no key setting at all, which is the integrity-only case. Otherwise
        // the variable points into the scratch folder, and the file need not exist, as with
        // missing.key.
        if (!keyFileName.empty())
            environment.push_back(std::string(keyFileVariable) + "=" + (m_folder / keyFileName).string());

        // The program path becomes argv[0] and is also what posix_spawn executes; it does no PATH
        // search.
        args.insert(args.begin(), program);
        const fs::path in = m_folder / "in", out = m_folder / "out", err = m_folder / "err";
        // Standard input comes from a truncated file rather than a pipe, so an 8 MiB input cannot
        // block the parent while it only waits. The temporary stream is closed at the end of this
        // statement, before the spawn.
        std::ofstream(in, std::ios::binary | std::ios::trunc) << input;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These opens happen in the child before exec and replace descriptors 0, 1 and 2.
        // Truncating out and err keeps an earlier run's output out of this Outcome.
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = 0;
        // The char* arrays point into args and environment. They are temporaries that live until
        // the end of this full expression, so they stay valid for the whole call.
        const int spawned = posix_spawn(&child, args.front().c_str(), &actions, nullptr,
                                        pointers(args).data(), pointers(environment).data());
        // The action list is released whether or not the spawn succeeded.
        posix_spawn_file_actions_destroy(&actions);
        Outcome result;
        // posix_spawn returns an error number instead of setting errno. Any nonzero value is
        // reported as a failure, and exitCode stays -1.
        if (spawned != 0) {
            ADD_FAILURE() << "could not run " << args.front();
            return result;
        }
        const std::optional<int> status = waitWithDeadline(child);
        if (!status) {
            ADD_FAILURE() << args.front() << " did not end within " << deadline.count() << " s";
            return result;
        }
        // A signal death fails the test, yet out and err are still read so the failure shows them.
        EXPECT_TRUE(WIFEXITED(*status)) << "the program ended by a signal";
        result.exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        result.out = m_folder.read("out");
        result.err = m_folder.read("err");
        return result;
    }

    Outcome run(std::vector<std::string> args, const std::string& keyFileName = "", const std::string& input = "") const
    {
        return runProgram(BRINDOVA_CODE_PROGRAM, std::move(args), keyFileName, input);
    }

    // The child's wait status, or none when it had to be killed at the deadline.
    static std::optional<int> waitWithDeadline(pid_t child)
    {
        int status = 0;
        // Polls waitpid with WNOHANG through test::eventually until it returns nonzero, which is
        // the child's pid once it has ended. Past the deadline the child gets SIGKILL and is
        // reaped with a blocking waitpid, so no zombie is left.
        if (test::eventually("the program's end", [&] { return ::waitpid(child, &status, WNOHANG) != 0; }, deadline))
            return status;
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }

    // Applies to each run separately; the hang message prints its count in seconds.
    static constexpr std::chrono::seconds deadline{60};

    // Points at each string's own buffer and ends the list with nullptr, as exec expects. The
    // strings must not change or die while the list is in use, which is why a non-const reference
    // is needed for data().
    static std::vector<char*> pointers(std::vector<std::string>& strings)
    {
        std::vector<char*> list;
        for (std::string& s : strings)
            list.push_back(s.data());
        list.push_back(nullptr);
        return list;
    }

    // Holds the key files, in/out/err and every input file; each path handed to the program lies
    // under it.
    test::ScratchFolder m_folder{"cli"};
};

// Parses the same hex the key file holds, so samples::makeCode signs with the receiver's key.
Key receiverKey()
{
    return Key::fromHex(receiverHex);
}

// Yields the 255 bytes 0x01 to 0xFF in order. NUL is left out because an argv string ends at it.
// The first byte is why the expected message names U+0001 at character 1.
std::string everyByteButNul()
{
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

// UTF-8 with a byte-order mark, `;` between cells and every text quoted, as a spreadsheet of a
// Russian locale reads it.
constexpr const char* header =
    "\xEF\xBB\xBF\"line\";\"code\";\"status\";\"score\";\"round\";\"date (UTC)\";\"duplicate-of\";\"text\";\"reason\"\n";

// Each case runs decode or another command once. The case's command and exit code decide whether
// the expected fragment is looked for on stdout or stderr.
TEST_F(CliTest, DecodeWritesARowForTheCodeOrSaysWhyTheRequestIsWrong)
{
    // Both codes come from the same text; only the second uses the receiver's key, so the first is
    // integrity-only.
    const std::string open = samples::makeCode("p: 12 20");
    const std::string signedCode = samples::makeCode("p: 12 20", receiverKey());
    std::string mistyped = open;
    // Swapping the second and third characters models a transposed typo, and the expected outcome
    // is a damaged row.
    std::swap(mistyped[1], mistyped[2]);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string keyFile;
        int exitCode;
        std::string expected; // in the row when the exit code is 0 or 1, else on stderr
    };
    // Expected strings are substrings, and most begin at the quote that closes the code cell, so
    // the code itself need not be spelled out. Exit 0 means every code counts, 1 means some code
    // does not (or make refused its text), and 2 is a usage or setting error. For "typed in
    // groups" the pieces skip the characters at indices 5 and 17, and the cell shows them joined
    // by single spaces.
    const Case cases[] = {
        {"integrity-only without a key", {"decode", open}, "", 0, "\";\"unsigned\";12;20;2025-03-14;;\"\";\"\"\n"},
        {"signed", {"decode", signedCode}, "receiver.key", 0, "\";\"signed\";12;20;2025-03-14;;\"\";\"\"\n"},
        {"typed in groups", {"decode", signedCode.substr(0, 5), signedCode.substr(6, 11), signedCode.substr(18)},
         "receiver.key", 0, "1;\"" + signedCode.substr(0, 5) + ' ' + signedCode.substr(6, 11) + ' ' + signedCode.substr(18) + "\";\"signed\";12;20"},
        {"a label before it", {"decode", "Код:", signedCode}, "receiver.key", 0, "\";\"signed\";12;20"},
        {"signed required and given", {"decode", "--require-signed", signedCode}, "receiver.key", 0, "\";\"signed\";"},
        {"an option after the code", {"decode", signedCode, "--require-signed"}, "receiver.key", 0, "\";\"signed\";"},
        {"an option between groups", {"decode", signedCode.substr(0, 17), "--json", signedCode.substr(18)}, "receiver.key", 0,
         "\"status\":\"signed\""},
        {"unsigned where a key is set", {"decode", open}, "receiver.key", 1,
         "\";\"unsigned-refused\";12;20;2025-03-14;;\"\";\"the code is integrity-only (not signed), and only signed codes are accepted\"\n"},
        {"unsigned accepted where a key is set", {"decode", open, "--accept-unsigned"}, "receiver.key", 0, "\";\"unsigned\";12;20"},
        {"signed required without a key", {"decode", "--require-signed", open}, "", 1, "\";\"unsigned-refused\";"},
        {"signed without a key", {"decode", signedCode}, "", 1,
         "\";\"unverifiable\";;;;;\"\";\"the code is signed, but there is no key to check it\"\n"},
        {"forged", {"decode", samples::makeCode("p: 90 91", samples::keyFilledWith(9))}, "receiver.key", 1,
         "\";\"not-authentic\";;;;;\"\";\"the code was not made with this key, or it was altered\"\n"},
        {"mistyped", {"decode", mistyped}, "", 1, "\";\"damaged\";;;;;\"\";\"the code is damaged or mistyped\"\n"},
        {"empty", {"decode", ""}, "", 1, "1;\"\";\"damaged\";;;;;\"\";\"the code is empty\"\n"},
        {"very long", {"decode", std::string(100000, 'A')}, "", 1, "the code is longer than any code"},
        {"non-ASCII", {"decode", "ВОСЕМЬ-ДВА"}, "", 1, "no code uses, \"\"В\"\" (U+0412) at character 1"},
        {"binary", {"decode", everyByteButNul()}, "", 1, "no code uses, U+0001 at character 1"},
        {"broken key setting", {"decode", open}, "broken.key", 2, "character 64 is not one"},
        {"no code", {"decode"}, "", 2, "no code to decode"},
        {"no code after the flag", {"decode", "--require-signed"}, "", 2, "usage: brindova-code decode"},
        {"an unknown option", {"decode", open, "--sign"}, "", 2, "unknown option --sign"},
        {"two options that contradict", {"decode", "--accept-unsigned", open, "--require-signed"}, "", 2, "contradict"},
        {"a file that is missing", {"decode", "--file", "/nonexistent/codes.txt"}, "", 2, "cannot read /nonexistent/codes.txt"},
        {"nothing at all", {}, "", 2, "usage:"},
        {"unknown command", {"encode", open}, "", 2, "usage:"},
        {"make without a text", {"make"}, "", 2, "usage:"},
        {"make with two texts", {"make", "a", "b"}, "", 2, "usage:"},
        {"make with a broken key", {"make", "p: 1 2"}, "broken.key", 2, "BRINDOVA_RESULT_KEY_FILE"},
        {"make a text too long", {"make", std::string(2000, 'x')}, "", 1, "2000 bytes long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome result = run(c.args, c.keyFile);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // Neither the whole key nor the 63 valid characters of broken.key may show on stderr,
        // whatever the case.
        EXPECT_EQ(result.err.find(receiverHex), std::string::npos) << "the key leaked";
        EXPECT_EQ(result.err.find(std::string(receiverHex).substr(0, 63)), std::string::npos) << "the key leaked";
        // Exit 2, no arguments or a command other than decode: the fragment must be on stderr and
        // stdout must be empty. "make a text too long" lands here with exit 1 because its command
        // is make.
        if (c.exitCode == 2 || c.args.empty() || c.args.front() != "decode") {
            EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "");
            continue;
        }
        // Every other case is a decode with exit 0 or 1, whose fragment sits in the row on stdout.
        EXPECT_NE(result.out.find(c.expected), std::string::npos) << result.out;
        // Only CSV output begins with the byte-order mark. The --json case skips these checks, and
        // a CSV output holds exactly two newlines: the header's and the one row's.
        if (result.out.starts_with("\xEF\xBB\xBF")) {
            EXPECT_TRUE(result.out.starts_with(header)) << result.out;
            EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2) << "one row: " << result.out;
        }
        // The one line on standard error counts the codes of each status.
        EXPECT_TRUE(result.err.starts_with("brindova-code: 1 code: ")) << result.err;
        // The summary is the only stderr line, even when the code was refused.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST_F(CliTest, MadeCodeDecodesWithTheSameKeyAndShowsHostileTextHarmless)
{
    struct Case {
        std::string text;
        std::string cell; // the text column as the collector's spreadsheet gets it
    };
    const Case cases[] = {
        {"p: 7 9", "\";\"signed\";7;9;"},
        {"Счёт 7", ";\"Счёт 7\";"},
        {"red \x1b[31m alarm\a", ";\"red \\x1B[31m alarm\\x07\";"},
        {"mirror \xE2\x80\xAE txt", ";\"mirror \\u{202E} txt\";"},
        {"not utf-8 \xC0\xAF \xFF back\\slash", ";\"not utf-8 \\xC0\\xAF \\xFF back\\\\slash\";"},
        {"=HYPERLINK(\"http://x\")", ";\"'=HYPERLINK(\"\"http://x\"\")\";"},
        {"a, b\nc", ";\"a, b\\x0Ac\";"},
        // Any piece a reader splitting on `,`, `;` or a quote could make a cell of, spaces trimmed;
        // a formula character inside a piece is left alone. See issue 33.
        {"Вася;=1+1;", ";\"Вася;'=1+1;\";"},
        {"x,+1; -2 \"@3", ";\"x,'+1; '-2 \"\"'@3\";"},
        {"-", ";\"'-\";"},
        {"a-b=c+d", ";\"a-b=c+d\";"},
        {"line\u2028and paragraph\u2029separators", ";\"line\\u{2028}and paragraph\\u{2029}separators\";"}, // See issue 21.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // make with the receiver's key writes just the code followed by a newline.
        const Outcome made = run({"make", c.text}, "receiver.key");
        ASSERT_EQ(made.exitCode, 0) << made.err;
        ASSERT_EQ(made.out.back(), '\n');
        // The trailing newline is cut so that the argument is the bare code.
        const Outcome decoded = run({"decode", made.out.substr(0, made.out.size() - 1)}, "receiver.key");
        EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_NE(decoded.out.find(c.cell), std::string::npos) << decoded.out;
        EXPECT_NE(decoded.out.find("\";\"signed\";"), std::string::npos) << decoded.out;
        // A JavaScript reader of the JSON rows would take U+2028 and U+2029 for line ends.
        const Outcome json = run({"decode", "--json", made.out.substr(0, made.out.size() - 1)}, "receiver.key");
        // U+2028, U+2029 and ESC may appear in the JSON only in escaped form.
        EXPECT_EQ(json.out.find("\u2028"), std::string::npos) << json.out;
        EXPECT_EQ(json.out.find("\u2029"), std::string::npos) << json.out;
        EXPECT_EQ(json.out.find('\x1b'), std::string::npos) << json.out;
    }
}

// A player retyping a code on a Russian keyboard: the code gets a row however it reaches the
// collector, never passes for text. See issue 21.
TEST_F(CliTest, ACodeWithALookAlikeCharacterGetsADamagedRowInEveryInputMode)
{
    // A code signed with the receiver's key; each retyped copy replaces one of its characters with
    // a look-alike.
    const std::string good = samples::makeCode("p: 12 20", receiverKey());
    const struct {
        const char* character;
        const char* name;
    } lookAlikes[] = {{"Е", "\"\"Е\"\" (U+0415)"}, {"о", "\"\"о\"\" (U+043E)"}, {"Κ", "\"\"Κ\"\" (U+039A)"},
                      {"Ｇ", "\"\"Ｇ\"\" (U+FF27)"}, {"７", "\"\"７\"\" (U+FF17)"}};
    for (const auto& lookAlike : lookAlikes) {
        // The replaced index is zero-based, and the message reports it one-based, so index 0 is
        // "character 1".
        for (std::size_t at : {0, 13, 17, 28}) {
            const std::string retyped = good.substr(0, at) + lookAlike.character + good.substr(at + 1);
            // The character's name carries doubled quotes because it sits inside a quoted CSV
            // cell.
            const std::string row = ";\"" + retyped + "\";\"damaged\";;;;;\"\";\"the code holds a character that no code uses, "
                                  + lookAlike.name + " at character " + std::to_string(at + 1) + "\"\n";
            m_folder.write("retyped.txt", "Аня: " + retyped + " спасибо!\n");
            const struct {
                const char* mode;
                std::vector<std::string> args;
                std::string input;
                std::string firstColumn;
            } modes[] = {
                {"argument", {"decode", retyped}, "", "1"},
                {"standard input", {"decode", "-"}, "Results\n\nАня: " + retyped + " спасибо!\n", "3"},
                {"file", {"decode", "--file", (m_folder / "retyped.txt").string()}, "", "1"},
            };
            for (const auto& mode : modes) {
                SCOPED_TRACE(std::string(lookAlike.character) + " at " + std::to_string(at) + " from " + mode.mode);
                const Outcome result = run(mode.args, "receiver.key", mode.input);
                EXPECT_EQ(result.exitCode, 1);
                // The whole stdout must equal the header plus this one row, so no other word on
                // the line may become a row.
                EXPECT_EQ(result.out, header + mode.firstColumn + row);
                // 0 signed: the retyped code is never accepted in any mode.
                EXPECT_TRUE(result.err.starts_with("brindova-code: 1 code: 0 signed,")) << result.err;
            }
        }
    }
}

// A line of short words took fifty times its size in memory, and a long one aborted the run.
// See issue 21.
TEST_F(CliTest, ALineLongerThanTheLimitGetsOneRowAndTheNextLineIsRead)
{
    const std::string first = samples::makeCode("p: 1 2", receiverKey());
    const std::string second = samples::makeCode("p: 3 4", receiverKey());
    std::string longLine;
    // Repeats short words and a code until the line reaches at least 8 MiB (8 × 2^20 bytes), well
    // past the 1,048,576-byte limit named in the reason. The code inside it must not be found.
    while (longLine.size() < 8 * (std::size_t{1} << 20))
        longLine += "ab cd x1 " + first + " ";
    // Three lines give rows 1, 2 and 3; the long line becomes row 2 with an empty code cell.
    const std::string input = first + "\n" + longLine + "\n" + second + "\n";
    m_folder.write("long.txt", input);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"decode", "-"},
                                                 std::vector<std::string>{"decode", "--file", (m_folder / "long.txt").string()}}) {
        SCOPED_TRACE(args.back());
        // The input goes to both runs, but only the "-" run reads standard input.
        const Outcome result = run(args, "receiver.key", input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, std::string(header) + "1;\"" + first + "\";\"signed\";1;2;2025-03-14;;\"\";\"\"\n"
                              "2;\"\";\"damaged\";;;;;\"\";\"the line is longer than 1048576 bytes, the most a line may hold, and was passed over\"\n"
                              "3;\"" + second + "\";\"signed\";3;4;2025-03-14;;\"\";\"\"\n");
        // The passed-over line counts as one damaged code among three, which gives exit 1.
        EXPECT_EQ(result.err, "brindova-code: 3 codes: 2 signed, 0 unsigned, 0 unsigned-refused, 1 damaged, 0 not-authentic, "
                              "0 unverifiable; 0 duplicates\n");
    }
}

// A directory was read as an empty file, and a read error ended the input as if it were its end,
// both with the exit status of a batch with a bad code. See issue 21.
TEST_F(CliTest, AFileThatCannotBeReadIsAnErrorNamingIt)
{
    const std::string code = samples::makeCode("p: 1 2", receiverKey());
    // The code argument is not decoded, because opening the directory fails first; exit is 2 with
    // an empty stdout.
    const Outcome directory = run({"decode", code, "--file", m_folder.path().string()}, "receiver.key");
    EXPECT_EQ(directory.exitCode, 2);
    EXPECT_EQ(directory.out, "") << "nothing is decoded before every file is open";
    EXPECT_EQ(directory.err, "brindova-code: cannot read " + m_folder.path().string() + ": Is a directory\n");

    // Reading a process's memory from its first byte fails, as a disk that cannot be read does.
    const Outcome unreadable = run({"decode", code, "--file", "/proc/self/mem"}, "receiver.key");
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_EQ(unreadable.out, std::string(header) + "1;\"" + code + "\";\"signed\";1;2;2025-03-14;;\"\";\"\"\n")
        << "the rows before the error are kept, in a whole table";
    EXPECT_EQ(unreadable.err, "brindova-code: cannot read /proc/self/mem after line 0: Input/output error\n");
}

// What a collector receives: codes pasted into messages, one per line, among other lines.
TEST_F(CliTest, ABatchFromAFileOrStandardInputFlagsDuplicatesAndPassesOverWhatIsNoCode)
{
    const std::string first = samples::makeCode("p: 12 20", receiverKey());
    const std::string second = samples::makeCode("p: 12 20", receiverKey());
    std::string changed = second;
    changed[8] = changed[8] == '7' ? '8' : '7';
    const std::string forged = samples::makeCode("p: 99 99", samples::keyFilledWith(9));
    const std::string codes = "Results of class 5B, 13 December\n"
                              "\n"
                              "Вася: " + first + "\n" +
                              second + " (Петя)\r\n"
                              "Маша — " + first + "\n"
                              "I played the game and here is my score\n" +
                              changed + "\n"
                              "2026-12-13 " + forged + " signed with another key\n";
    m_folder.write("codes.txt", codes);
    const std::string expectedRows = std::string(header) +
                                     "3;\"" + first + "\";\"signed\";12;20;2025-03-14;;\"\";\"\"\n"
                                     "4;\"" + second + "\";\"signed\";12;20;2025-03-14;;\"\";\"\"\n"
                                     "5;\"" + first + "\";\"signed\";12;20;2025-03-14;1;\"\";\"\"\n"
                                     "7;\"" + changed + "\";\"damaged\";;;;;\"\";\"the code is damaged or mistyped\"\n"
                                     "8;\"" + forged + "\";\"not-authentic\";;;;;\"\";\"the code was not made with this key, or it was altered\"\n";
    // 5 codes: 3 signed including the duplicate, 1 damaged, 1 not-authentic, and a count of 1
    // duplicate.
    const std::string expectedSummary =
        "brindova-code: 5 codes: 3 signed, 0 unsigned, 0 unsigned-refused, 1 damaged, 1 not-authentic, 0 unverifiable; 1 duplicate\n";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"decode", "-"},
                                                 std::vector<std::string>{"decode", "--file", (m_folder / "codes.txt").string()}}) {
        SCOPED_TRACE(args.back());
        const Outcome result = run(args, "receiver.key", codes);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, expectedRows);
        EXPECT_EQ(result.err, expectedSummary);
    }

    const Outcome json = run({"decode", "--json", "-"}, "receiver.key", codes);
    EXPECT_TRUE(json.out.starts_with("[\n{\"line\":3,\"code\":\"" + first + "\",\"status\":\"signed\",\"score\":12,\"round\":20,"
                                     "\"date_utc\":\"2025-03-14\",\"duplicate_of\":null,\"text\":\"\",\"reason\":\"\"},\n"))
        << json.out;
    EXPECT_NE(json.out.find("{\"line\":5,\"code\":\"" + first + "\",\"status\":\"signed\",\"score\":12,\"round\":20,"
                            "\"date_utc\":\"2025-03-14\",\"duplicate_of\":1,"),
              std::string::npos)
        << json.out;
    EXPECT_TRUE(json.out.ends_with("\"}\n]\n")) << json.out;
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '{'), 5);

    // Only codes that all count, each once, make a clean exit.
    const Outcome clean = run({"decode", "-", first}, "receiver.key", "Петя: " + second + "\n\nthanks!\n");
    // Standard input is listed before the argument, so its row comes first, and each source
    // numbers its own lines from 1.
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, std::string(header) + "1;\"" + second + "\";\"signed\";12;20;2025-03-14;;\"\";\"\"\n1;\"" + first
                             + "\";\"signed\";12;20;2025-03-14;;\"\";\"\"\n");
    // When no code is found there is only the header on stdout, exit 1 and a stderr message
    // instead of counts.
    const Outcome nothing = run({"decode", "-"}, "receiver.key", "no codes here\n");
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, header);
    EXPECT_EQ(nothing.err, "brindova-code: no codes found\n");
}

TEST_F(CliTest, NewKeyWritesAKeyThatSignsAndRefusesToOverwrite)
{
    // new-key takes the path as an argument and needs no key setting; both output streams must
    // stay empty.
    const Outcome created = run({"new-key", (m_folder / "fresh.key").string()});
    EXPECT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out + created.err, "") << "a key is never printed";
    const Outcome made = run({"make", "p: 3 4"}, "fresh.key");
    // made.out still ends in its newline, and decode is expected to accept it.
    EXPECT_EQ(run({"decode", made.out}, "fresh.key").exitCode, 0);
    // With the receiver's key the same code is not-authentic, so the new key differs from
    // receiverHex.
    EXPECT_NE(run({"decode", made.out}, "receiver.key").out.find("\";\"not-authentic\";"), std::string::npos);

    const Outcome again = run({"new-key", (m_folder / "fresh.key").string()});
    // A second new-key on the same path exits 2, with the system's "File exists" text.
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("File exists"), std::string::npos) << again.err;
}

// A FIFO named as the key file would block an open or a read for as long as no one writes to it.
TEST_F(CliTest, AKeyFileThatIsNoRegularFileIsRefusedAtOnceByEveryProgramThatReadsIt)
{
    // device.key is a symlink to /dev/null. The expected "character device" message shows that the
    // type check follows the link.
    ASSERT_EQ(::mkfifo((m_folder / "fifo.key").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", (m_folder / "device.key").c_str()), 0);
    const struct {
        const char* keyFile;
        const char* fault;
    } settings[] = {{"fifo.key", "is not a regular file (a FIFO)"},
                    {"device.key", "is not a regular file (a character device)"}};
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.keyFile);
        // Both make and a decode of an integrity-only code read the key setting, and each must
        // exit 2 with a message naming the file and its type.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"make", "p: 1 2"}, std::vector<std::string>{"decode", samples::makeCode("p: 1 2")}}) {
            SCOPED_TRACE(args.front());
            const Outcome result = run(args, setting.keyFile);
            EXPECT_EQ(result.exitCode, 2) << result.err;
            EXPECT_NE(result.err.find(setting.fault), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(setting.keyFile), std::string::npos) << result.err;
        }
    }
}

// The headless game checks the key setting at its start, as the game does, not first at game over
// after a whole game. See issue 21.
TEST_F(CliTest, TheHeadlessGameRefusesABrokenKeySettingBeforeItsFirstCommand)
{
    ASSERT_EQ(::mkfifo((m_folder / "fifo.key").c_str(), 0600), 0);
    const struct {
        const char* keyFile;
        const char* fault;
    } settings[] = {{"fifo.key", "is not a regular file (a FIFO)"}, {"broken.key", "character 64 is not one"},
                    {"missing.key", "No such file or directory"}};
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.keyFile);
        // The trace program gets no arguments and "load" on standard input. A broken setting must
        // give exit 3 and a single stdout line, so no command was answered.
        const Outcome traced = runProgram(BRINDOVA_TRACE_PROGRAM, {}, setting.keyFile, "load\n");
        EXPECT_EQ(traced.exitCode, 3) << traced.err;
        EXPECT_TRUE(traced.out.starts_with("0 error \"BRINDOVA_RESULT_KEY_FILE: ")) << traced.out;
        EXPECT_NE(traced.out.find(setting.keyFile), std::string::npos) << traced.out;
        EXPECT_NE(traced.out.find(setting.fault), std::string::npos) << traced.out;
        EXPECT_EQ(std::count(traced.out.begin(), traced.out.end(), '\n'), 1) << "no command was played: " << traced.out;
    }
    // The same input with a good key exits 0, so the refusals above come from the key setting, not
    // from "load".
    const Outcome played = runProgram(BRINDOVA_TRACE_PROGRAM, {}, "receiver.key", "load\n");
    EXPECT_EQ(played.exitCode, 0) << played.out;
}

} // namespace
} // namespace brindova::resultcoder
