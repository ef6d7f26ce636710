#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>

#include <string>
#include <vector>

namespace brindova::test {
namespace {

using Events = std::vector<std::string>;

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

const Key escape{"Escape", Qt::Key_Escape};
const Key space{"Space", Qt::Key_Space};
const Key returnKey{"Return", Qt::Key_Return};
const Key keypadEnter{"Enter", Qt::Key_Enter, Qt::KeypadModifier};
const Key left{"Left", Qt::Key_Left};
const Key right{"Right", Qt::Key_Right};
const Key up{"Up", Qt::Key_Up};
const Key down{"Down", Qt::Key_Down};
const std::vector<Key> everyKey{
    escape, space, returnKey, keypadEnter, left, right, up, down, {"Tab", Qt::Key_Tab}, {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier},
    {"A", Qt::Key_A}, {"F1", Qt::Key_F1}, {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier},
    {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier}, {"Alt+Escape", Qt::Key_Escape, Qt::AltModifier},
};

// What the window shows in one phase of a run, as the game leaves it.
struct Phase {
    const char* name;
    std::vector<Control> shown;
};

const std::vector<Control> gameScreen{Control::Label2, Control::trueans, Control::Shape1, Control::Shape2};

std::vector<Control> with(std::vector<Control> controls, std::initializer_list<Control> more)
{
    controls.insert(controls.end(), more);
    return controls;
}

const Phase intro{"intro", {Control::Frame3, Control::Label4, Control::MediaPlayer1, Control::Label3}};
const Phase countdown{"countdown", {Control::Label3}};
const Phase revealHideOrPause{"reveal, hide or pause", gameScreen};
const Phase ready{"ready", with(gameScreen, {Control::Command1, Control::Label1})};
const Phase answering{"answering", with(gameScreen, {Control::Frame1, Control::Label1})};
const Phase overWithTheButtonUnderThePanel{
    "over, the button under the panel",
    with(gameScreen, {Control::Command1, Control::Label1, Control::Frame3, Control::Text1})};
const Phase overWithTheGridUnderThePanel{
    "over, the grid under the panel", with(gameScreen, {Control::Frame1, Control::Label1, Control::Frame3, Control::Text1})};

class Form1KeysTest : public WindowFixture {
protected:
    // Leaves the window as the game leaves it in `phase`, every control hidden first, so that a
    // shown grid is shown anew.
    void enter(const Phase& phase)
    {
        for (int control = 0; control <= static_cast<int>(Control::MediaPlayer1); ++control)
            form->setVisible(static_cast<Control>(control), false);
        for (Control control : phase.shown)
            form->setVisible(control, true);
        events.events.clear();
    }

    // A key pressed and released on the window, delivered as the window system delivers it.
    void press(const Key& key) const { QTest::keyClick(form->windowHandle(), key.key, key.modifiers); }
    void press(std::initializer_list<Key> keys) const
    {
        for (const Key& key : keys)
            press(key);
    }
    // A key held down: its first press and then presses repeated by the keyboard.
    void hold(const Key& key, int repeats) const
    {
        QWindow* window = form->windowHandle();
        qt_handleKeyEvent(window, QEvent::KeyPress, key.key, key.modifiers, {}, false);
        for (int repeat = 0; repeat < repeats; ++repeat)
            qt_handleKeyEvent(window, QEvent::KeyPress, key.key, key.modifiers, {}, true);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key.key, key.modifiers, {}, false);
        QCoreApplication::processEvents();
    }

    QRect focusFrame() const { return control("FocusFrame")->geometry(); }
    static QRect ringAround(const QWidget* image) { return image->geometry().adjusted(-5, -5, 5, 5); }
};

// Each key reaches the event of the click it stands for, and only in the phase where that
// click would land.
TEST_F(Form1KeysTest, EveryKeyInEveryPhaseReachesExactlyTheEventOfItsClick)
{
    struct Case {
        const Phase& phase;
        std::vector<std::pair<const char*, std::string>> keysAndEvents;
    };
    const std::vector<Case> cases{
        {intro, {{"Escape", "label4Click"}, {"Space", "label4Click"}}},
        {countdown, {}},
        {revealHideOrPause, {}},
        {ready, {{"Space", "command1Click"}, {"Return", "command1Click"}, {"Enter", "command1Click"}}},
        {answering, {{"Space", "image1Click(0)"}, {"Return", "image1Click(0)"}, {"Enter", "image1Click(0)"}}},
        {overWithTheButtonUnderThePanel, {}},
        {overWithTheGridUnderThePanel, {}},
    };
    for (const Case& phaseCase : cases) {
        for (const Key& key : everyKey) {
            SCOPED_TRACE(std::string(phaseCase.phase.name) + ", " + key.name);
            enter(phaseCase.phase);
            press(key);
            Events expected;
            for (const auto& [name, event] : phaseCase.keysAndEvents) {
                if (std::string(name) == key.name)
                    expected.push_back(event);
            }
            EXPECT_EQ(events.events, expected);
        }
    }
    EXPECT_TRUE(fatalErrors.faults.empty());
}

// The grid holds a colour in each column and a shape in each row; the frame stops at its edges.
TEST_F(Form1KeysTest, ArrowsMoveTheFrameOverTheGridAndTheAnswerIsTheImageItRings)
{
    struct Case {
        std::vector<Key> keys;
        int image;
    };
    const std::vector<Case> cases{
        {{}, 0},
        {{right}, 4},
        {{down}, 1},
        {{left}, 0},
        {{up}, 0},
        {{right, right, right}, 12},
        {{right, right, right, right, right}, 12},
        {{down, down, down, down}, 3},
        {{right, right, down, left}, 5},
        {{down, down, down, right, right, right}, 15},
        {{down, down, down, right, right, right, up, left}, 10},
    };
    for (const Case& arrows : cases) {
        const std::string image = "Image1(" + std::to_string(arrows.image) + ")";
        SCOPED_TRACE(image);
        enter(answering);
        for (const Key& key : arrows.keys)
            press(key);
        EXPECT_TRUE(events.events.empty());
        EXPECT_EQ(focusFrame(), ringAround(control(image.c_str())));
        press(space);
        EXPECT_EQ(events.events, Events{"image1Click(" + std::to_string(arrows.image) + ")"});
    }
}

TEST_F(Form1KeysTest, TheFrameStartsOnTheFirstImageEachTimeTheGridIsShown)
{
    enter(answering);
    press({down, down, right});
    form->setVisible(Control::Frame1, false);
    press({right, down});
    form->setVisible(Control::Frame1, true);
    EXPECT_EQ(focusFrame(), ringAround(control("Image1(0)")));
    press(returnKey);
    EXPECT_EQ(events.events, Events{"image1Click(0)"});
}

// The answer grid stays put under the result panel: the frame does not move there either.
TEST_F(Form1KeysTest, ArrowsUnderTheResultPanelLeaveTheFrameWhereItWas)
{
    enter(answering);
    press(right);
    form->setVisible(Control::Frame3, true);
    form->setVisible(Control::Text1, true);
    press({right, down});
    EXPECT_EQ(focusFrame(), ringAround(control("Image1(4)")));
    EXPECT_TRUE(events.events.empty());
}

// A key held down is one press: the keyboard's repeats answer nothing more, but move the frame.
TEST_F(Form1KeysTest, AHeldKeyClicksOnceAndAHeldArrowMovesOn)
{
    enter(intro);
    hold(escape, 3);
    EXPECT_EQ(events.events, Events{"label4Click"});

    enter(ready);
    hold(returnKey, 3);
    EXPECT_EQ(events.events, Events{"command1Click"});

    enter(answering);
    hold(right, 1);
    hold(space, 4);
    EXPECT_EQ(events.events, Events{"image1Click(8)"});
}

// A screen reader reads the control that has the keyboard focus: the button while it waits,
// then the image in the frame; a control that disappears gives the focus up.
TEST_F(Form1KeysTest, TheKeyboardFocusFollowsTheButtonAndTheFrame)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    enter(ready);
    EXPECT_EQ(QApplication::focusWidget(), control("Command1"));
    form->setVisible(Control::Command1, false);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    form->setVisible(Control::Frame1, true);
    EXPECT_EQ(QApplication::focusWidget(), control("Image1(0)"));
    press({right, down});
    EXPECT_EQ(QApplication::focusWidget(), control("Image1(5)"));
    form->setVisible(Control::Frame1, false);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    // The result panel takes the focus from what it covers.
    enter(ready);
    form->setVisible(Control::Frame3, true);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    enter(answering);
    form->setVisible(Control::Frame3, true);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    // Shown again under the result panel, neither takes the focus from the result box.
    auto* text1 = control("Text1");
    enter(overWithTheGridUnderThePanel);
    text1->setFocus();
    form->setVisible(Control::Frame1, false);
    form->setVisible(Control::Frame1, true);
    form->setVisible(Control::Command1, true);
    EXPECT_EQ(QApplication::focusWidget(), text1);
}

// At game over the keys belong to the result box, where the player selects and copies the code.
TEST_F(Form1KeysTest, AtGameOverTheResultBoxKeepsItsKeys)
{
    enter(overWithTheGridUnderThePanel);
    auto* text1 = control<QLineEdit>("Text1");
    form->setText("p: 7 12");
    text1->setFocus();
    text1->setCursorPosition(0);
    press({right, right, space, returnKey});
    EXPECT_EQ(text1->cursorPosition(), 2);
    EXPECT_EQ(text1->text(), "p: 7 12");
    EXPECT_TRUE(events.events.empty());
}

QString accessibleText(QWidget* widget, QAccessible::Text text)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(text) : QString();
}

TEST_F(Form1KeysTest, AScreenReaderNamesTheImagesByColourAndShapeInRussian)
{
    const std::vector<const char*> names{
        "синий круг",   "синий квадрат",   "синяя звезда",   "синий треугольник",
        "зелёный круг", "зелёный квадрат", "зелёная звезда", "зелёный треугольник",
        "красный круг", "красный квадрат", "красная звезда", "красный треугольник",
        "жёлтый круг",  "жёлтый квадрат",  "жёлтая звезда",  "жёлтый треугольник",
    };
    for (int code = 0; code < 16; ++code) {
        const std::string image = "Image1(" + std::to_string(code) + ")";
        SCOPED_TRACE(image);
        EXPECT_EQ(accessibleText(control(image.c_str()), QAccessible::Name), QString::fromUtf8(names.at(static_cast<std::size_t>(code))));
        EXPECT_FALSE(accessibleText(control(image.c_str()), QAccessible::Description).isEmpty());
    }
}

TEST_F(Form1KeysTest, AScreenReaderNamesTheButtonAndTheResultBoxAndReadsTheLabelsAsTheyStand)
{
    EXPECT_EQ(accessibleText(control("Command1"), QAccessible::Name), "Вопрос");
    EXPECT_EQ(accessibleText(control("Text1"), QAccessible::Name), "Код результата");
    for (const char* name : {"Command1", "Text1", "Label4", "Frame1", "Label1", "Label2", "Label3", "trueans"}) {
        SCOPED_TRACE(name);
        const QString description = accessibleText(control(name), QAccessible::Description);
        EXPECT_TRUE(description.contains(QRegularExpression(QStringLiteral("[а-яА-ЯёЁ]")))) << description.toStdString();
    }
    form->setCaption(Label::Label2, "37");
    EXPECT_EQ(accessibleText(control("Label2"), QAccessible::Name), "37");
    form->setCaption(Label::Label1, "Цвета фигур по порядку");
    EXPECT_EQ(accessibleText(control("Label1"), QAccessible::Name), "Цвета фигур по порядку");
}

} // namespace
} // namespace brindova::test
