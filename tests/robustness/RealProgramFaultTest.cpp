// The real window and media players against a damaged install and machine: media files missing
// or corrupt, no sound device, a broken key setting, the window closed in every phase. Each run
// is a process of its own, as the program is.
#include "resultcoder/Decoding.h"
#include "resultcoder/Key.h"
#include "testsupport/ScratchFolder.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace brindova {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using test::ScratchFolder;

const std::array<const char*, 6> mediaFiles{"intro.avi", "start.mp3", "correct.mp3", "incorrect.mp3", "heart.mp3", "timeout.mp3"};

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    std::string output;
    std::string errors;
    // From the moment the window was closed to the end of the process, when it was closed.
    std::optional<std::chrono::milliseconds> closeToExit;
};

ProgramRun runProgram(const fs::path& mediaFolder, const std::string& script,
                      const std::function<void(QProcessEnvironment&)>& setUp = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("BRINDOVA_RESULT_KEY_FILE"));
    if (setUp)
        setUp(environment);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BRINDOVA_FAULT_RUN),
                  {QStringLiteral("--media-dir"), QString::fromStdString(mediaFolder.string()), QString::fromStdString(script)});
    ProgramRun run;
    std::optional<std::chrono::steady_clock::time_point> closedAt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (program.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
        program.waitForReadyRead(10);
        run.output += program.readAllStandardOutput().toStdString();
        if (!closedAt && run.output.find("closing in ") != std::string::npos)
            closedAt = std::chrono::steady_clock::now();
    }
    run.finished = program.waitForFinished(0) || program.state() == QProcess::NotRunning;
    if (closedAt)
        run.closeToExit = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *closedAt);
    run.output += program.readAllStandardOutput().toStdString();
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    // Under the sanitizers a report fails the run whatever status the test expects of it.
    run.errors = program.readAllStandardError().toStdString();
    EXPECT_THAT(run.errors, Not(HasSubstr("Sanitizer"))) << script << "\n" << run.errors;
    return run;
}

// What a failed expectation shows of a run: both its outputs, for a run that ended otherwise
// than it should (by a signal, say) tells why only on its standard error.
std::string described(const ProgramRun& run)
{
    return "standard output:\n" + run.output + "standard error:\n" + run.errors;
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void copyGameMedia(const fs::path& folder)
{
    for (const char* name : mediaFiles)
        fs::copy_file(fs::path(BRINDOVA_MEDIA_FOLDER) / name, folder / name, fs::copy_options::overwrite_existing);
}

// The text the shown result code carries, or why there is none.
std::string resultOf(const ProgramRun& run, const std::optional<resultcoder::Key>& key = std::nullopt)
{
    const std::string marker = "result: ";
    const auto start = run.output.find(marker);
    if (start == std::string::npos)
        return "no result shown";
    const auto end = run.output.find('\n', start);
    const resultcoder::Decoded decoded = resultcoder::decode(run.output.substr(start + marker.size(), end - start - marker.size()), key);
    return decoded.status == resultcoder::Status::Valid ? decoded.text : "no valid code: " + decoded.reason;
}

void expectResultReached(const ProgramRun& run)
{
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << described(run);
    EXPECT_THAT(run.output, Not(HasSubstr("message:")));
    EXPECT_THAT(resultOf(run), ::testing::MatchesRegex("p: [0-9]+ [0-9]+")) << run.output;
}

enum class Damage { Missing, Garbage, Truncated, Empty };

struct MediaDamage {
    std::string file;  // one of the six, or "all"
    Damage damage;
};

std::string nameOf(const MediaDamage& damage)
{
    static const char* const names[] = {"Missing", "Garbage", "Truncated", "Empty"};
    std::string file = damage.file;
    std::erase_if(file, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return file + names[static_cast<int>(damage.damage)];
}

// Without it GoogleTest prints the case as its bytes, a heap address among them, and the test's
// name in CTest would change from one build to the next.
void PrintTo(const MediaDamage& damage, std::ostream* out)
{
    *out << nameOf(damage);
}

void damage(const fs::path& file, Damage how)
{
    const std::string bytes = bytesOf(file);
    switch (how) {
    case Damage::Missing: fs::remove(file); break;
    case Damage::Empty: writeBytes(file, ""); break;
    case Damage::Truncated: writeBytes(file, bytes.substr(0, bytes.size() / 3)); break;
    case Damage::Garbage: {
        std::mt19937 random(static_cast<unsigned>(bytes.size()));
        std::string garbage(bytes.size(), '\0');
        for (char& c : garbage)
            c = static_cast<char>(random());
        writeBytes(file, garbage);
        break;
    }
    }
}

class DamagedMediaTest : public ::testing::TestWithParam<MediaDamage> {};

// Sound and video are the program's garnish: whatever is wrong with a media file, the game
// plays on, silent or without its video, to the result.
TEST_P(DamagedMediaTest, GameStillRunsToItsResult)
{
    const ScratchFolder folder(nameOf(GetParam()));
    copyGameMedia(folder.path());
    for (const char* name : mediaFiles) {
        if (GetParam().file == "all" || GetParam().file == name)
            damage(folder.path() / name, GetParam().damage);
    }
    expectResultReached(runProgram(folder.path(), "play"));
}

std::vector<MediaDamage> everyDamage()
{
    std::vector<MediaDamage> damages{{"all", Damage::Missing}};
    for (const char* name : mediaFiles) {
        for (Damage how : {Damage::Garbage, Damage::Truncated, Damage::Empty})
            damages.push_back({name, how});
    }
    return damages;
}

INSTANTIATE_TEST_SUITE_P(EachFile, DamagedMediaTest, ::testing::ValuesIn(everyDamage()),
                         [](const auto& info) { return nameOf(info.param); });

TEST(NoSoundDeviceTest, GameStillRunsToItsResult)
{
    const ScratchFolder folder("no-sound");
    copyGameMedia(folder.path());
    expectResultReached(runProgram(folder.path(), "play", [&](QProcessEnvironment& environment) {
        // No sound server to reach, and none may be started.
        environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromStdString("unix:" + (folder.path() / "no-server").string()));
        environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"), QString::fromStdString((folder.path() / "no-config").string()));
        environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), QString::fromStdString((folder.path() / "no-alsa").string()));
    }));
}


TEST(RealProgramKeySettingTest, AGoodKeyFileSignsTheResultShown)
{
    const std::string hex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    const ScratchFolder folder("good-key");
    copyGameMedia(folder.path());
    writeBytes(folder.path() / "result.key", hex + "\n");
    const ProgramRun run = runProgram(folder.path(), "play", [&](QProcessEnvironment& environment) {
        environment.insert(QStringLiteral("BRINDOVA_RESULT_KEY_FILE"), QString::fromStdString((folder.path() / "result.key").string()));
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << described(run);
    EXPECT_THAT(resultOf(run, resultcoder::Key::fromHex(hex)), ::testing::MatchesRegex("p: [0-9]+ [0-9]+")) << run.output;
    EXPECT_THAT(resultOf(run), HasSubstr("no valid code")) << "a signed code needs its key";
}

struct BrokenKey {
    const char* name;
    std::function<fs::path(const fs::path& folder)> make;  // returns the setting
    const char* fault;                                      // what the message says is wrong
};

TEST(BrokenKeySettingTest, EndsTheGameWithAMessageNamingTheFileAndAFailureStatus)
{
    const BrokenKey cases[] = {
        {"missing file", [](const fs::path& folder) { return folder / "result.key"; }, "result.key"},
        {"a folder", [](const fs::path& folder) { fs::create_directory(folder / "keys"); return folder / "keys"; }, "keys"},
        {"too few digits", [](const fs::path& folder) {
             writeBytes(folder / "short.key", std::string(63, 'a') + "\n");
             return folder / "short.key";
         }, "short.key"},
        {"not hex", [](const fs::path& folder) {
             writeBytes(folder / "words.key", "this is not a key at all, not even close to sixty-four hex digits\n");
             return folder / "words.key";
         }, "words.key"},
    };
    const ScratchFolder media("key-media");
    copyGameMedia(media.path());
    for (const BrokenKey& broken : cases) {
        SCOPED_TRACE(broken.name);
        const ScratchFolder folder("key");
        const fs::path setting = broken.make(folder.path());
        const std::string before = fs::is_regular_file(setting) ? bytesOf(setting) : "";
        const auto entriesBefore = std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator());

        const ProgramRun run = runProgram(media.path(), "play", [&](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("BRINDOVA_RESULT_KEY_FILE"), QString::fromStdString(setting.string()));
        });

        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        // See issue 26: in Russian, the coder's own message in parentheses.
        EXPECT_THAT(run.output, HasSubstr("message: Игра остановлена из-за ошибки:\n\nфайл ключа результатов, названный в "
                                          "BRINDOVA_RESULT_KEY_FILE, не годится"));
        EXPECT_THAT(run.output, HasSubstr(" (BRINDOVA_RESULT_KEY_FILE: "));
        EXPECT_THAT(run.output, HasSubstr(broken.fault));
        EXPECT_THAT(run.output, Not(HasSubstr("result: ")));
        // See issue 21: the logs say it too.
        EXPECT_THAT(run.errors, HasSubstr("brindova: Игра остановлена из-за ошибки: файл ключа результатов"));
        EXPECT_THAT(run.errors, HasSubstr(broken.fault));
        // Nothing else changed: the setting's file as it was, nothing written beside it.
        EXPECT_EQ(fs::is_regular_file(setting) ? bytesOf(setting) : "", before);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), entriesBefore);
    }
}

// Found only at game over, a broken setting would cost the player a whole game and its result.
TEST(BrokenKeySettingTest, EndsTheProgramBeforeTheIntroWithAMessageNamingTheFile)
{
    const BrokenKey cases[] = {
        {"missing file", [](const fs::path& folder) { return folder / "result.key"; }, "No such file"},
        {"too few digits", [](const fs::path& folder) {
             writeBytes(folder / "short.key", std::string(63, 'a') + "\n");
             return folder / "short.key";
         }, "not 63 characters"},
        {"a FIFO", [](const fs::path& folder) {
             ::mkfifo((folder / "pipe.key").c_str(), 0600);
             return folder / "pipe.key";
         }, "not a regular file (a FIFO)"},
    };
    const ScratchFolder media("key-start-media");
    copyGameMedia(media.path());
    for (const BrokenKey& broken : cases) {
        SCOPED_TRACE(broken.name);
        const ScratchFolder folder("key-start");
        const fs::path setting = broken.make(folder.path());
        const ProgramRun run = runProgram(media.path(), "close-in-intro", [&](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("BRINDOVA_RESULT_KEY_FILE"), QString::fromStdString(setting.string()));
        });
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        // See issue 26: the player reads Russian; the technical detail follows in parentheses.
        EXPECT_THAT(run.output, HasSubstr("message: Игра остановлена из-за ошибки:\n\nфайл ключа результатов, названный в "
                                          "BRINDOVA_RESULT_KEY_FILE, не годится (BRINDOVA_RESULT_KEY_FILE: "));
        EXPECT_THAT(run.output, HasSubstr(setting.string()));
        EXPECT_THAT(run.output, HasSubstr(broken.fault));
        EXPECT_THAT(run.output, Not(HasSubstr("closing in intro"))) << "the intro was reached";
        // See issue 21: a game refused for its key says so in the logs too, on one line.
        EXPECT_THAT(run.errors, HasSubstr("brindova: Игра остановлена из-за ошибки: файл ключа результатов, названный в "
                                          "BRINDOVA_RESULT_KEY_FILE, не годится (BRINDOVA_RESULT_KEY_FILE: "));
        EXPECT_THAT(run.errors, HasSubstr(setting.string()));
        EXPECT_THAT(run.errors, HasSubstr(broken.fault));
    }
}

class ClosingTheWindowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ClosingTheWindowTest, EndsTheRunAtOnceWithSuccessAndNoMessage)
{
    const ScratchFolder folder(std::string("close-") + GetParam());
    copyGameMedia(folder.path());
    const ProgramRun run = runProgram(folder.path(), std::string("close-in-") + GetParam());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << described(run);
    EXPECT_THAT(run.output, HasSubstr(std::string("closing in ") + GetParam()));
    // Closed, the window lets nothing more run: every timer stopped.
    EXPECT_THAT(run.output, HasSubstr("timers running after close: 0"));
    EXPECT_THAT(run.output, Not(HasSubstr("message:")));
    ASSERT_TRUE(run.closeToExit);
    std::cout << "the program ended " << run.closeToExit->count() << " ms after the window closed\n";
}

INSTANTIATE_TEST_SUITE_P(InEveryPhase, ClosingTheWindowTest,
                         ::testing::Values("intro", "countdown", "reveal", "hide", "answering", "pause", "result"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace brindova
