#pragma once

#include "SharedFigureStore.h"
#include "WindowFakes.h"
#include "core/GameCore.h"
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "window/Form1.h"
#include "testsupport/FixedTimeOfDay.h"
#include "testsupport/RecordingResultCoders.h"
#include "testsupport/VirtualTimerBank.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace brindova::test {

// The real window and the real game on the virtual clock, played by real clicks or by keys
// alone: a brisk player who presses the Question button as soon as it shows and answers at
// once, wrongly in every third round.
class GameInWindow : public ::testing::Test {
protected:
    enum class Hands { mouse, keyboard };

    void SetUp() override
    {
        form = std::make_unique<Form1>(timers, media, pictures, fatalErrors);
        core = std::make_unique<GameCore>(GameServices{*form, media.players(), *coders, timeOfDay, randomSource});
        form->start(*core);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QWidget* control(const std::string& name) const
    {
        auto* widget = form->findChild<QWidget*>(QString::fromStdString(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    bool onScreen(const std::string& name) const { return control(name)->isVisible(); }
    void click(const std::string& name) const { QTest::mouseClick(control(name), Qt::LeftButton); }
    // A real click at a point of the window, taken by whatever lies on top there.
    void clickAt(QPoint point) const { QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, point); }
    // A key pressed and released on the window, delivered as the window system delivers it.
    void press(Qt::Key key) const { QTest::keyClick(form->windowHandle(), key); }
    // "SKIP", by a click or by Escape.
    void skipIntro() const;

    // The same game once more from its start, in a new window with a new core and the random
    // source as it began, now played with `newHands`.
    void startAgain(Hands newHands);

    // One reaction of the player to what the window shows now; true if it clicked.
    bool react();
    // Moves the clock on to the next tick, at most 10 ms at a time, the player reacting after
    // each step, until `done` holds.
    template <class Done>
    bool playUntil(Done done, std::int64_t limit = 200000)
    {
        const std::int64_t end = timers.now() + limit;
        while (!done() && timers.now() < end) {
            if (react())
                continue;
            const auto next = timers.clock().nextTickTime();
            timers.advance(next ? std::min<std::int64_t>(10, *next - timers.now()) : 10);
        }
        return done();
    }
    bool gameOver() const { return onScreen("Text1"); }

    VirtualTimerBank timers;
    EndableMediaHost media;
    const FigureStore& pictures = sharedFigureStore();
    RecordingResultCoders resultCoders;
    // The coder the game uses: the recording one unless a test names another before SetUp.
    ResultCoderFactory* coders = &resultCoders;
    // The seed of every round: the screens' game (ScreensTest) is the one this time of day draws.
    FixedTimeOfDay timeOfDay{36000.25};
    MixingRandomSource randomSource;
    RecordingFatalErrors fatalErrors;
    std::unique_ptr<Form1> form;
    std::unique_ptr<GameCore> core;

    // With the keyboard the player also presses a stray key whenever it waits; none may count.
    Hands hands = Hands::mouse;
    int roundsWon = 0;
    int roundsLost = 0;
    // Every answer given, as "round 3, step 2: Image1(9)".
    std::vector<std::string> answers;

private:
    void answerWith(FigureCode image);
    void pressStrayKey();

    // Where the player, watching the frame, knows it to be: on the first image each time the
    // grid is shown.
    FigureCode m_framed = 0;
    bool m_gridWasShown = false;
    std::size_t m_keyPresses = 0;
};

} // namespace brindova::test
