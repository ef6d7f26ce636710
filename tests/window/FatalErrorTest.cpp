#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace brindova::test {
namespace {

struct GameRun {
    QProcess::ExitStatus exitStatus;
    int exitCode;
    std::string output;
};

GameRun runGame(const char* script)
{
    QProcess game;
    game.start(QStringLiteral(BRINDOVA_SCRIPTED_GAME), {QString::fromLatin1(script)});
    EXPECT_TRUE(game.waitForFinished(60000)) << script;
    return {game.exitStatus(), game.exitCode(), game.readAllStandardOutput().toStdString()};
}

TEST(FatalError, AFailingResultCoderShowsItsFaultAndEndsTheProgramWithAFailure)
{
    const GameRun run = runGame("fault-in-make-code");
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "message: Игра остановлена из-за ошибки:\n\nthe result coder is out of order\n");
}

TEST(FatalError, AVideoPlayerThatCannotOpenTheIntroEndsTheProgramBeforeTheWindowShows)
{
    const GameRun run = runGame("fault-in-load");
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("MediaPlayer1 cannot open intro.avi"), std::string::npos) << run.output;
}

class ClosingTheWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ClosingTheWindow, EndsTheProgramWithSuccessAndNoMessage)
{
    const GameRun run = runGame(GetParam());
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

INSTANTIATE_TEST_SUITE_P(InEveryPhase, ClosingTheWindow,
                         ::testing::Values("close-in-intro", "close-in-countdown", "close-in-playing", "close-in-over"));

} // namespace
} // namespace brindova::test
