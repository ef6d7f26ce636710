#include "Samples.h"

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
#include <thread>

extern char** environ;

namespace brindova::resultcoder {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

constexpr const char* receiverHex = "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210";

// Runs brindova-code as a receiver would, with the key setting given and nothing else of ours.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("brindova-cli-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        write("receiver.key", std::string(receiverHex) + "\n");
        write("broken.key", std::string(receiverHex).substr(0, 63) + "x\n");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void write(const std::string& name, const std::string& contents)
    {
        std::ofstream(m_folder / name, std::ios::binary) << contents;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream file(m_folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Runs the program with the given standard input; a run that outlasts the deadline is a hang,
    // and is killed so that the test can say so.
    Outcome runProgram(const char* program, std::vector<std::string> args, const std::string& keyFileName = "",
                       const std::string& input = "") const
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            if (!std::string_view(*entry).starts_with(keyFileVariable))
                environment.emplace_back(*entry);
        if (!keyFileName.empty())
            environment.push_back(std::string(keyFileVariable) + "=" + (m_folder / keyFileName).string());

        args.insert(args.begin(), program);
        const fs::path in = m_folder / "in", out = m_folder / "out", err = m_folder / "err";
        std::ofstream(in, std::ios::binary | std::ios::trunc) << input;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, args.front().c_str(), &actions, nullptr,
                                        pointers(args).data(), pointers(environment).data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome result;
        if (spawned != 0) {
            ADD_FAILURE() << "could not run " << args.front();
            return result;
        }
        const std::optional<int> status = waitWithDeadline(child);
        if (!status) {
            ADD_FAILURE() << args.front() << " did not end within " << deadline.count() << " s";
            return result;
        }
        EXPECT_TRUE(WIFEXITED(*status)) << "the program ended by a signal";
        result.exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        result.out = read("out");
        result.err = read("err");
        return result;
    }

    Outcome run(std::vector<std::string> args, const std::string& keyFileName = "", const std::string& input = "") const
    {
        return runProgram(BRINDOVA_CODE_PROGRAM, std::move(args), keyFileName, input);
    }

    // The child's wait status, or none when it had to be killed at the deadline.
    static std::optional<int> waitWithDeadline(pid_t child)
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status;
    }

    static constexpr std::chrono::seconds deadline{60};

    static std::vector<char*> pointers(std::vector<std::string>& strings)
    {
        std::vector<char*> list;
        for (std::string& s : strings)
            list.push_back(s.data());
        list.push_back(nullptr);
        return list;
    }

    fs::path m_folder;
};

Key receiverKey()
{
    return Key::fromHex(receiverHex);
}

std::string everyByteButNul()
{
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

TEST_F(Cli, DecodeTellsTheTextTheDateAndTheKindOrWhyTheCodeIsRejected)
{
    const std::string open = samples::makeCode("p: 12 20");
    const std::string signedCode = samples::makeCode("p: 12 20", receiverKey());
    std::string mistyped = open;
    std::swap(mistyped[1], mistyped[2]);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string keyFile;
        int exitCode;
        std::string expected; // in stdout when the exit code is 0, else the one line on stderr
    };
    const Case cases[] = {
        {"integrity-only", {"decode", open}, "",
         0, "text: p: 12 20\nscore: 12\nround: 20\ndate: 2025-03-14\nstatus: intact, integrity-only"},
        {"signed", {"decode", signedCode}, "receiver.key", 0, "status: intact and signed with this key"},
        {"typed in groups", {"decode", signedCode.substr(0, 5), signedCode.substr(6)}, "receiver.key", 0,
         "text: p: 12 20"},
        {"signed required and given", {"decode", "--require-signed", signedCode}, "receiver.key", 0, "signed"},
        {"signed required", {"decode", "--require-signed", open}, "receiver.key", 1,
         "the code is integrity-only, but a signed code is required"},
        {"signed without a key", {"decode", signedCode}, "", 1, "the code is signed, but there is no key"},
        {"forged", {"decode", samples::makeCode("p: 90 91", samples::keyFilledWith(9))}, "receiver.key", 1,
         "the code was not made with this key, or it was altered"},
        {"mistyped", {"decode", mistyped}, "", 1, "brindova-code: the code is damaged or mistyped"},
        {"empty", {"decode", ""}, "", 1, "the code is empty"},
        {"very long", {"decode", std::string(100000, 'A')}, "", 1, "the code is longer than any code"},
        {"non-ASCII", {"decode", "ВОСЕМЬ-ДВА"}, "", 1, "a character that no code uses"},
        {"binary", {"decode", everyByteButNul()}, "", 1, "a character that no code uses"},
        {"broken key setting", {"decode", open}, "broken.key", 2, "character 64 is not one"},
        {"no code", {"decode"}, "", 2, "usage: brindova-code decode"},
        {"no code after the flag", {"decode", "--require-signed"}, "", 2, "usage:"},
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
        if (c.exitCode == 0) {
            EXPECT_NE(result.out.find(c.expected), std::string::npos) << result.out;
            EXPECT_EQ(result.err, "");
            continue;
        }
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.find(receiverHex), std::string::npos) << "the key leaked";
        EXPECT_EQ(result.err.find(std::string(receiverHex).substr(0, 63)), std::string::npos) << "the key leaked";
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
    }
}

TEST_F(Cli, MadeCodeDecodesWithTheSameKeyAndShowsHostileTextEscaped)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"p: 7 9", "text: p: 7 9\nscore: 7\nround: 9\n"},
        {"Счёт 7", "text: Счёт 7\n"},
        {"red \x1b[31m alarm\a", "text: red \\x1B[31m alarm\\x07\n"},
        {"mirror \xE2\x80\xAE txt", "text: mirror \\u{202E} txt\n"},
        {"not utf-8 \xC0\xAF \xFF back\\slash", "text: not utf-8 \\xC0\\xAF \\xFF back\\\\slash\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const Outcome made = run({"make", c.text}, "receiver.key");
        ASSERT_EQ(made.exitCode, 0) << made.err;
        ASSERT_EQ(made.out.back(), '\n');
        const Outcome decoded = run({"decode", made.out.substr(0, made.out.size() - 1)}, "receiver.key");
        EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_TRUE(decoded.out.starts_with(c.shown)) << decoded.out;
        EXPECT_NE(decoded.out.find("signed with this key"), std::string::npos);
    }
}

TEST_F(Cli, NewKeyWritesAKeyThatSignsAndRefusesToOverwrite)
{
    const Outcome created = run({"new-key", (m_folder / "fresh.key").string()});
    EXPECT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out + created.err, "") << "a key is never printed";
    const Outcome made = run({"make", "p: 3 4"}, "fresh.key");
    EXPECT_EQ(run({"decode", made.out}, "fresh.key").exitCode, 0);
    EXPECT_EQ(run({"decode", made.out}, "receiver.key").exitCode, 1);

    const Outcome again = run({"new-key", (m_folder / "fresh.key").string()});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("File exists"), std::string::npos) << again.err;
}

// A FIFO named as the key file would block an open or a read for as long as no one writes to it.
TEST_F(Cli, AKeyFileThatIsNoRegularFileIsRefusedAtOnceByEveryProgramThatReadsIt)
{
    ASSERT_EQ(::mkfifo((m_folder / "fifo.key").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", (m_folder / "device.key").c_str()), 0);
    const struct {
        const char* keyFile;
        const char* fault;
    } settings[] = {{"fifo.key", "is not a regular file (a FIFO)"},
                    {"device.key", "is not a regular file (a character device)"}};
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.keyFile);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"make", "p: 1 2"}, std::vector<std::string>{"decode", samples::makeCode("p: 1 2")}}) {
            SCOPED_TRACE(args.front());
            const Outcome result = run(args, setting.keyFile);
            EXPECT_EQ(result.exitCode, 2) << result.err;
            EXPECT_NE(result.err.find(setting.fault), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(setting.keyFile), std::string::npos) << result.err;
        }
        // The headless game reads the key at game over: load, skip the intro, play out the clock.
        const Outcome traced = runProgram(BRINDOVA_TRACE_PROGRAM, {}, setting.keyFile, "load\nclick Label4\nwait 100000\n");
        EXPECT_EQ(traced.exitCode, 3) << traced.err;
        EXPECT_NE(traced.out.find(setting.fault), std::string::npos) << traced.out.substr(traced.out.size() - 300);
    }
}

} // namespace
} // namespace brindova::resultcoder
