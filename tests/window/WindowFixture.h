#pragma once

#include "SharedFigureStore.h"
#include "WindowFakes.h"
#include "window/Form1.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace brindova::test {

// The real window, shown, with its events recorded and its timers ticked by hand.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<Form1>(timers, media, pictures, fatalErrors);
        form->start(events);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    template <class Widget = QWidget>
    Widget* control(const char* name) const
    {
        auto* widget = form->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A real click at the middle of the control, taken by whatever lies on top there.
    void clickOn(const char* name) const { QTest::mouseClick(control(name), Qt::LeftButton); }

    // Everything the game covers or uncovers, as after the intro, with the round controls shown.
    void showGameScreen() const
    {
        form->setVisible(Control::Frame3, false);
        form->setVisible(Control::MediaPlayer1, false);
        for (Control shown : {Control::Label1, Control::Label2, Control::Label3, Control::trueans, Control::Shape1, Control::Shape2})
            form->setVisible(shown, true);
    }

    ManualTimerBank timers;
    EndableMediaHost media;
    const FigureStore& pictures = sharedFigureStore();
    RecordingFatalErrors fatalErrors;
    RecordingGameEvents events;
    std::unique_ptr<Form1> form;
};

} // namespace brindova::test
