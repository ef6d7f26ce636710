#include "WindowFixture.h"

#include <QAccessible>
#include <QPushButton>

#include <stdexcept>
#include <string>
#include <vector>

namespace brindova::test {
namespace {

using Form1EventsTest = WindowFixture;
using Events = std::vector<std::string>;

TEST_F(Form1EventsTest, LoadArrivesOnceWhenTheWindowIsStartedBeforeItIsShown)
{
    form.reset();
    events.events.clear();
    Form1 fresh(timers, media, pictures, fatalErrors);
    EXPECT_TRUE(events.events.empty());
    fresh.start(events);
    EXPECT_EQ(events.events, Events{"load"});
    EXPECT_FALSE(fresh.isVisible());
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_EQ(events.events, Events{"load"});
    EXPECT_THROW(fresh.start(events), std::logic_error);
}

TEST_F(Form1EventsTest, EveryTimerTickReachesItsOwnHandlerOnce)
{
    const std::vector<std::pair<Timer, std::string>> ticks{
        {Timer::Timer1_0, "timer1Tick(0)"}, {Timer::Timer1_1, "timer1Tick(1)"}, {Timer::Timer1_2, "timer1Tick(2)"},
        {Timer::Timer1_3, "timer1Tick(3)"}, {Timer::Timer1_4, "timer1Tick(4)"}, {Timer::Timer1_5, "timer1Tick(5)"},
        {Timer::Timer2, "timer2Tick"}, {Timer::Timer3, "timer3Tick"}, {Timer::Timer4, "timer4Tick"},
        {Timer::Timer5, "timer5Tick"},
    };
    for (const auto& [timer, event] : ticks) {
        SCOPED_TRACE(event);
        events.events.clear();
        timers.tick(timer);
        EXPECT_EQ(events.events, Events{event});
    }
}

TEST_F(Form1EventsTest, SkipAndTheEndOfTheIntroVideoEachArriveOnce)
{
    clickOn("Label4");
    media.endIntroVideo();
    EXPECT_EQ(events.events, (Events{"load", "label4Click", "mediaPlayer1EndOfStream"}));
}

TEST_F(Form1EventsTest, QuestionButtonAndEveryAnswerImageArriveOnceWithTheirIndex)
{
    showGameScreen();
    form->setVisible(Control::Command1, true);
    clickOn("Command1");
    EXPECT_EQ(events.events, (Events{"load", "command1Click"}));

    form->setVisible(Control::Command1, false);
    form->setVisible(Control::Frame1, true);
    for (int index = 0; index < 16; ++index) {
        SCOPED_TRACE(index);
        events.events.clear();
        clickOn(("Image1(" + std::to_string(index) + ")").c_str());
        EXPECT_EQ(events.events, Events{"image1Click(" + std::to_string(index) + ")"});
    }
}

TEST_F(Form1EventsTest, ClicksOnFiguresLabelsShapesPanelsAndTheResultBoxDoNothing)
{
    showGameScreen();
    form->setVisible(Control::Frame1, true);
    for (const char* name : {"figure(0)", "figure(5)", "Label1", "Label2", "Label3", "trueans", "Shape1", "Shape2", "Frame1"})
        clickOn(name);
    QTest::mouseClick(form.get(), Qt::LeftButton, {}, QPoint(700, 20));

    form->setVisible(Control::Frame3, true);
    form->setVisible(Control::MediaPlayer1, true);
    form->setVisible(Control::Text1, true);
    clickOn("Text1");
    clickOn("MediaPlayer1");
    QTest::mouseClick(control("Frame3"), Qt::LeftButton, {}, QPoint(30, 590));
    EXPECT_EQ(events.events, Events{"load"});
}

// Two answers in a row often need the same image: a quick second click on it is an answer too.
TEST_F(Form1EventsTest, ADoubleClickOnAnImageIsTwoAnswerClicks)
{
    showGameScreen();
    form->setVisible(Control::Frame1, true);
    QTest::mouseDClick(control("Image1(3)"), Qt::LeftButton);
    EXPECT_EQ(events.events, (Events{"load", "image1Click(3)", "image1Click(3)"}));

    events.events.clear();
    QTest::mouseDClick(control("Image1(3)"), Qt::LeftButton);
    QTest::mouseClick(control("Image1(3)"), Qt::LeftButton);
    EXPECT_EQ(events.events, Events(3, "image1Click(3)"));
}

// Only a press and a release on the same image make a click.
TEST_F(Form1EventsTest, APressAndAReleaseOnDifferentPlacesOfTheGridAreNoClick)
{
    showGameScreen();
    form->setVisible(Control::Frame1, true);
    const QPoint emptyGrid(14 + 10, 336 + 10);
    const std::vector<std::pair<QPoint, QPoint>> drags{
        {control("Image1(2)")->mapTo(form.get(), QPoint(18, 18)), control("Image1(6)")->mapTo(form.get(), QPoint(18, 18))},
        {control("Image1(2)")->mapTo(form.get(), QPoint(18, 18)), emptyGrid},
        {emptyGrid, control("Image1(6)")->mapTo(form.get(), QPoint(18, 18))},
    };
    for (const auto& [pressAt, releaseAt] : drags) {
        QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, pressAt);
        QTest::mouseMove(form->windowHandle(), releaseAt);
        QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, releaseAt);
    }
    EXPECT_EQ(events.events, Events{"load"});
}

TEST_F(Form1EventsTest, HiddenOrCoveredControlsTakeNoClicks)
{
    clickOn("Image1(5)");    // the grid is hidden
    clickOn("Command1");     // the button is hidden
    form->setVisible(Control::Frame1, true);
    form->setVisible(Control::Command1, true);
    clickOn("Image1(5)");    // under the intro panel
    clickOn("Command1");
    form->setVisible(Control::Frame3, false);
    clickOn("Label4");       // gone with its panel
    EXPECT_EQ(events.events, Events{"load"});
}

// What a screen reader does to press a control: its accessibility interface's press action, which
// needs no pointer and so never meets the panel. The button presses itself after a short animation.
void pressThroughAccessibility(QPushButton* button)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY_WITH_TIMEOUT(!button->isDown(), 10'000);
}

// A press that no pointer could make reaches the game only where a click could: nothing under the
// intro panel, nothing under the result panel, whose round goes on beneath it. See issue 33.
TEST_F(Form1EventsTest, AScreenReadersPressOnTheCoveredQuestionButtonDoesNothing)
{
    auto* button = control<QPushButton>("Command1");
    pressThroughAccessibility(button); // hidden, under the intro panel
    form->setVisible(Control::Command1, true);
    pressThroughAccessibility(button); // shown, under the intro panel
    EXPECT_EQ(events.events, Events{"load"});

    showGameScreen();
    pressThroughAccessibility(button);
    EXPECT_EQ(events.events, (Events{"load", "command1Click"})) << "in play the press is the button's click";

    events.events.clear();
    form->setVisible(Control::Frame3, true);
    form->setVisible(Control::Text1, true);
    form->setVisible(Control::Label4, false);
    pressThroughAccessibility(button); // under the result panel
    button->click();
    EXPECT_EQ(events.events, Events{});
}

TEST_F(Form1EventsTest, AClickOnTheQuestionUnderTheButtonPressesTheButton)
{
    showGameScreen();
    form->setVisible(Control::Command1, true);
    clickOn("Label1");
    EXPECT_EQ(events.events, (Events{"load", "command1Click"}));
}

TEST_F(Form1EventsTest, AnErrorInAHandlerReportsTheFaultStopsTheTimersAndTakesNoFurtherEvent)
{
    form->setInterval(Timer::Timer4, 1000);
    form->setInterval(Timer::Timer1_2, 30);
    events.duringEvent = [] { throw std::runtime_error("MakeCode cannot make a code"); };
    clickOn("Label4");
    // See issue 26: the player reads the fault in Russian, the technical detail in parentheses.
    EXPECT_EQ(fatalErrors.faults, std::vector<std::string>{"непредвиденная ошибка (MakeCode cannot make a code)"});
    for (int timer = 0; timer < timerCount; ++timer)
        EXPECT_EQ(timers.interval(static_cast<Timer>(timer)), 0) << nameOf(static_cast<Timer>(timer));

    events.duringEvent = nullptr;
    timers.tick(Timer::Timer4);
    media.endIntroVideo();
    clickOn("Label4");
    EXPECT_EQ(events.events, Events{"load"});
    EXPECT_EQ(fatalErrors.faults.size(), 1U);
}

TEST_F(Form1EventsTest, ClosingTheWindowStopsTheTimersAndEndsTheEventsWithoutAMessage)
{
    form->setInterval(Timer::Timer5, 1000);
    form->setInterval(Timer::Timer3, 800);
    form->close();
    EXPECT_EQ(timers.interval(Timer::Timer5), 0);
    EXPECT_EQ(timers.interval(Timer::Timer3), 0);
    timers.tick(Timer::Timer5);
    media.endIntroVideo();
    EXPECT_EQ(events.events, Events{"load"});
    EXPECT_TRUE(fatalErrors.faults.empty());
}

TEST_F(Form1EventsTest, OperationsOnControlsThatDoNotExistFail)
{
    EXPECT_THROW(form->copyPicture(6, 1, 5), std::out_of_range);
    EXPECT_THROW(form->copyPicture(-1, 1, 5), std::out_of_range);
    EXPECT_THROW(form->copyPicture(0, 17, 5), std::exception);
    EXPECT_THROW(form->copyPicture(0, 1, 6), std::exception);
}

TEST_F(Form1EventsTest, CaptionsReadBackWhatWasWritten)
{
    form->setCaption(Label::Label2, "89");
    form->setCaption(Label::Label1, "Цвета фигур по порядку");
    EXPECT_EQ(form->caption(Label::Label2), "89");
    EXPECT_EQ(form->caption(Label::Label1), "Цвета фигур по порядку");
    EXPECT_EQ(form->caption(Label::trueans), "0");
}

} // namespace
} // namespace brindova::test
