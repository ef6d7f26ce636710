#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace brindova::test {
namespace {

struct GameRun {
    QProcess::ExitStatus exitStatus;
    int exitCode;
    std::string output;
    std::string errors;
};

GameRun runGame(const char* script, const char* answer = "button")
{
    QProcess game;
    game.start(QStringLiteral(BRINDOVA_SCRIPTED_GAME), {QString::fromLatin1(script), QString::fromLatin1(answer)});
    // A message box left open keeps the program waiting: the run then ends only at the deadline.
    EXPECT_TRUE(game.waitForFinished(60000)) << script << ", answered by " << answer;
    game.kill();
    game.waitForFinished();
    // Under the sanitizers a report fails the run whatever status the test expects of it.
    const std::string errors = game.readAllStandardError().toStdString();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << script << "\n" << errors;
    return {game.exitStatus(), game.exitCode(), game.readAllStandardOutput().toStdString(), errors};
}

// See issue 26: the player reads the fault in Russian, the coder's own words in parentheses, and
// the message box closes by its button, by Return and by Escape alike.
class AFailingResultCoderTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AFailingResultCoderTest, ShowsItsFaultInRussianAndEndsTheProgramWithAFailureWhenTheMessageCloses)
{
    const GameRun run = runGame("fault-in-make-code", GetParam());
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "message: Игра остановлена из-за ошибки:\n\n"
                          "не удалось составить код результата (the result coder is out of order)\n");
    // See issue 21: the same on standard error, for the machine's logs.
    EXPECT_NE(run.errors.find("brindova: Игра остановлена из-за ошибки: не удалось составить код результата "
                              "(the result coder is out of order)\n"),
              std::string::npos)
        << run.errors;
}

INSTANTIATE_TEST_SUITE_P(AnsweredBy, AFailingResultCoderTest, ::testing::Values("button", "return", "escape"),
                         [](const auto& info) { return std::string(info.param); });

TEST(FatalErrorTest, AVideoPlayerThatCannotOpenTheIntroEndsTheProgramBeforeTheWindowShows)
{
    const GameRun run = runGame("fault-in-load");
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("непредвиденная ошибка (MediaPlayer1 cannot open intro.avi)"), std::string::npos) << run.output;
}

class ClosingTheWindowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ClosingTheWindowTest, EndsTheProgramWithSuccessAndNoMessage)
{
    const GameRun run = runGame(GetParam());
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

INSTANTIATE_TEST_SUITE_P(InEveryPhase, ClosingTheWindowTest,
                         ::testing::Values("close-in-intro", "close-in-countdown", "close-in-playing", "close-in-over"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace brindova::test
