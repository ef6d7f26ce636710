#include "GameInWindow.h"
#include "window/ImageWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iostream>
#include <optional>

namespace brindova::test {
namespace {

using GameInWindowTest = GameInWindow;

TEST_F(GameInWindowTest, AGameOfClicksEndsWithTheResultCodeOnThePanelOverEverything)
{
    QElapsedTimer wallClock;
    wallClock.start();
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return gameOver(); }));
    const int roundNo = core->state().roundNo;
    std::cout << "a whole game of " << timers.now() << " ms on the virtual clock took " << wallClock.elapsed()
              << " ms in the real window: " << roundsWon << " rounds won, " << roundsLost << " lost, in " << roundNo
              << " rounds\n";

    EXPECT_GT(roundsWon, 5);
    EXPECT_GT(roundsLost, 2);
    EXPECT_EQ(qobject_cast<QLabel*>(control("trueans"))->text().toInt(), roundsWon);
    EXPECT_EQ(qobject_cast<QLineEdit*>(control("Text1"))->text().toStdString(),
              RecordingResultCoders::codeOf("p: " + std::to_string(roundsWon) + " " + std::to_string(roundNo)));
    EXPECT_EQ(resultCoders.texts, std::vector<std::string>{"p: " + std::to_string(roundsWon) + " " + std::to_string(roundNo)});
    EXPECT_TRUE(fatalErrors.faults.empty());

    EXPECT_TRUE(onScreen("Frame3"));
    EXPECT_FALSE(onScreen("Label4"));
    for (int x = 0; x < form->width(); x += 20) {
        for (int y = 0; y < form->height(); y += 20) {
            const QWidget* top = form->childAt(x, y);
            ASSERT_TRUE(top == control("Frame3") || top == control("Text1")) << x << "," << y;
        }
    }
}

TEST_F(GameInWindowTest, AtGameOverTheResultBoxHasTheFocusWithTheWholeCodeSelectedForCopying)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return gameOver(); }));
    auto* text1 = qobject_cast<QLineEdit*>(control("Text1"));
    const QString code = text1->text();
    ASSERT_FALSE(code.isEmpty());

    EXPECT_EQ(QApplication::focusWidget(), text1);
    EXPECT_EQ(text1->selectedText().toStdString(), code.toStdString());
    // The keys go where the player's keys would: to the widget that has the focus.
    QApplication::clipboard()->clear();
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), code.toStdString());
}

// Game over stops only the clock: the round goes on under the panel until it waits for a
// click, which the panel no longer lets through.
TEST_F(GameInWindowTest, AfterGameOverTheRoundComesToRestUnderThePanelAndTakesNoClicks)
{
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return gameOver(); }));
    timers.advance(5000);
    const GameState before = core->state();
    const QString score = qobject_cast<QLabel*>(control("trueans"))->text();
    const bool buttonShown = !control("Command1")->isHidden();
    const bool gridShown = !control("Frame1")->isHidden();
    EXPECT_TRUE(buttonShown || gridShown);

    clickAt(control("Command1")->geometry().center());
    for (int image = 0; image < 16; ++image)
        clickAt(control("Image1(" + std::to_string(image) + ")")->mapTo(form.get(), QPoint(18, 18)));
    clickAt(QPoint(637 + 42, 574 + 11));
    // Nor a click that no pointer makes, as a screen reader's press or a call of click() would.
    // See issue 33.
    qobject_cast<QPushButton*>(control("Command1"))->click();
    for (int image = 0; image < 16; ++image)
        qobject_cast<ImageWidget*>(control("Image1(" + std::to_string(image) + ")"))->click();
    timers.advance(5000);

    EXPECT_EQ(core->state().roundNo, before.roundNo);
    EXPECT_EQ(core->state().answerStep, before.answerStep);
    EXPECT_EQ(!control("Command1")->isHidden(), buttonShown);
    EXPECT_EQ(!control("Frame1")->isHidden(), gridShown);
    EXPECT_EQ(qobject_cast<QLabel*>(control("trueans"))->text(), score);
    EXPECT_EQ(timers.clock().nextTickTime(), std::nullopt);
}

// The keyboard reaches the very events the mouse does, at the same moments: the game takes the
// same course and ends with the same code, though stray keys came whenever the player waited.
TEST_F(GameInWindowTest, AGameByKeysAloneEndsWithTheSameResultAsTheSameGameByClicks)
{
    skipIntro();
    ASSERT_TRUE(playUntil([this] { return gameOver(); }));
    const std::vector<std::string> answersByMouse = answers;
    const std::string codeByMouse = qobject_cast<QLineEdit*>(control("Text1"))->text().toStdString();
    const int roundsByMouse = core->state().roundNo;
    const int wonByMouse = roundsWon;

    startAgain(Hands::keyboard);
    ASSERT_FALSE(HasFatalFailure());
    skipIntro();
    ASSERT_TRUE(playUntil([this] { return gameOver(); }));
    EXPECT_EQ(answers, answersByMouse);
    EXPECT_EQ(qobject_cast<QLineEdit*>(control("Text1"))->text().toStdString(), codeByMouse);
    EXPECT_EQ(core->state().roundNo, roundsByMouse);
    EXPECT_EQ(roundsWon, wonByMouse);
    EXPECT_GT(roundsWon, 5);
    EXPECT_GT(roundsLost, 2);
    EXPECT_TRUE(fatalErrors.faults.empty());
}

// The image that both of the next two steps accept, if the round has two steps more and there
// is one.
std::optional<FigureCode> imageForTwoSteps(const GameState& state)
{
    const auto step = static_cast<std::size_t>(state.answerStep);
    if (state.shapeKey.size() < step + 2)
        return std::nullopt;
    const auto accepts = [&state](std::size_t at, FigureCode image) {
        const char shape = state.shapeKey.at(at);
        const char color = state.colorKey.at(at);
        return (shape == ANY_KEY || shape - '0' == shapeOf(image)) && (color == ANY_KEY || color - '0' == colorOf(image));
    };
    for (FigureCode image = 0; image < figureCodeCount; ++image) {
        if (accepts(step, image) && accepts(step + 1, image))
            return image;
    }
    return std::nullopt;
}

// A player who double-clicks an image that two steps in a row accept has answered both.
TEST_F(GameInWindowTest, ADoubleClickOnAnImageGivesTwoJudgedAnswers)
{
    click("Label4");
    std::optional<FigureCode> image;
    ASSERT_TRUE(playUntil([&] { return onScreen("Frame1") && (image = imageForTwoSteps(core->state())); }));
    const GameState before = core->state();
    const int score = qobject_cast<QLabel*>(control("trueans"))->text().toInt();

    QTest::mouseDClick(control("Image1(" + std::to_string(*image) + ")"), Qt::LeftButton);
    if (before.shapeKey.size() == static_cast<std::size_t>(before.answerStep) + 2) {
        EXPECT_EQ(qobject_cast<QLabel*>(control("trueans"))->text().toInt(), score + 1);
        EXPECT_FALSE(onScreen("Frame1"));
    } else {
        EXPECT_EQ(core->state().answerStep, before.answerStep + 2);
        EXPECT_TRUE(onScreen("Frame1"));
    }
}

TEST_F(GameInWindowTest, TheEndOfTheIntroVideoStartsTheCountdownLikeSkip)
{
    media.endIntroVideo();
    EXPECT_FALSE(onScreen("Frame3"));
    EXPECT_FALSE(onScreen("MediaPlayer1"));
    EXPECT_TRUE(onScreen("Label3"));
    timers.advance(3999);
    EXPECT_EQ(qobject_cast<QLabel*>(control("Label3"))->text(), "1");
    timers.advance(1);
    EXPECT_FALSE(onScreen("Label3"));
    EXPECT_TRUE(onScreen("Label2"));
}

} // namespace
} // namespace brindova::test
