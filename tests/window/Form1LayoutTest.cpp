/*
 * Checks the main window's layout against a list of expected placements: each control's geometry,
 * parent, start visibility, stacking order, fonts, label styles and the read-only result box, plus
 * how everything rescales. placements() builds that list from thirteen named controls plus six
 * figure boxes and sixteen answer images, whose places come from formulas. The LayoutTable test
 * checks the shared layout table against the same list. The WindowFixture tests use the fixture's
 * form and its control() lookup by object name.
 */
#include "WindowFixture.h"
#include "layout/WindowLayout.h"
#include "window/ImageWidget.h"
#include "window/PictureBox.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <string>
#include <vector>

namespace brindova::test {
namespace {

using Form1Layout = WindowFixture;

// One expected control: its object name, the object name of its parent widget, its rectangle in
// that parent's coordinates, and whether it is shown when the window starts.
struct Placement {
    std::string name;
    std::string container;
    QRect geometry;
    bool shown;
};

std::vector<Placement> placements()
{
    std::vector<Placement> all{
        {"Frame3", "Form1", {-21, 0, 764, 617}, true},
        {"Command1", "Form1", {14, 238, 715, 71}, false},
        {"Frame2", "Form1", {602, 588, 463, 428}, false},
        {"Frame1", "Form1", {14, 336, 302, 232}, false},
        {"MediaPlayer1", "Form1", {0, 0, 743, 575}, true},
        {"Label2", "Form1", {609, 448, 71, 29}, false},
        {"Shape2", "Form1", {616, 434, 57, 50}, false},
        {"trueans", "Form1", {588, 518, 120, 36}, false},
        {"Shape1", "Form1", {588, 511, 120, 50}, false},
        {"Label3", "Form1", {175, 203, 421, 169}, true},
        {"Label1", "Form1", {14, 252, 624, 71}, false},
        {"Text1", "Frame3", {84, 252, 603, 37}, false},
        {"Label4", "Frame3", {658, 574, 85, 22}, true},
    };
    // Figure boxes sit in one row, 119 px apart but 120 px wide, so neighbours overlap by a pixel;
    // figure(5) starts at x 609 and ends at 729.
    for (int i = 0; i < 6; ++i)
        all.push_back({"figure(" + std::to_string(i) + ")", "Form1", {14 + 119 * i, 105, 120, 120}, true});
    // Column i / 4 and row i % 4: Image1(9) is in column 2, row 1, at x 35 + 126 = 161, y 28 + 49
    // = 77 inside Frame1.
    for (int i = 0; i < 16; ++i)
        all.push_back({"Image1(" + std::to_string(i) + ")", "Frame1", {35 + 63 * (i / 4), 28 + 49 * (i % 4), 36, 36}, true});
    return all;
}

// See issue 24: the one table both windows read holds the layout the game must have, and the
// window follows it.
TEST(LayoutTable, HoldsEveryPlaceTheGameMustHave)
{
    EXPECT_EQ(layout::clientArea, (layout::Size{741, 597}));
    for (const Placement& expected : placements()) {
        SCOPED_TRACE(expected.name);
        const QRect& want = expected.geometry;
        const layout::Rect wanted{want.x(), want.y(), want.width(), want.height()};
        if (expected.name.starts_with("figure(")) {
            // Both "figure(" and "Image1(" are seven characters, so substr(7) starts at the index,
            // and stoi stops at the closing parenthesis.
            EXPECT_EQ(layout::figureBox(std::stoi(expected.name.substr(7))), wanted);
        } else if (expected.name.starts_with("Image1(")) {
            EXPECT_EQ(layout::answerImage(std::stoi(expected.name.substr(7))), wanted);
        } else {
            const layout::Place& place = layout::place(expected.name);
            EXPECT_EQ(place.geometry, wanted);
            EXPECT_EQ(place.container, expected.container);
        }
    }
    // Every named place is matched above, so this count check catches an extra table entry that no
    // expected placement covers.
    EXPECT_EQ(layout::places.size() + 6 + 16, placements().size());
}

TEST_F(Form1Layout, ControlsOfTheWindowStackAsTheTableSays)
{
    std::vector<std::string> order;
    // Only direct children of the window are walked, so controls inside Frame3 or Frame1 are not
    // part of the stacking order.
    for (QObject* child : form->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        std::string name = widget->objectName().toStdString();
        // The six figure boxes are adjacent siblings and the table lists them as one "figure"
        // entry, so consecutive equal names collapse into one.
        if (name.starts_with("figure("))
            name = "figure";
        if (order.empty() || order.back() != name)
            order.push_back(name);
    }
    EXPECT_EQ(order, std::vector<std::string>(layout::stacking.begin(), layout::stacking.end()));
}

TEST_F(Form1Layout, WindowIsAFixedBlackClientAreaCaptionedBrindovaWithOnlyACloseBox)
{
    EXPECT_EQ(form->windowTitle(), "Brindova");
    EXPECT_EQ(form->size(), QSize(741, 597));
    EXPECT_EQ(form->minimumSize(), QSize(741, 597));
    EXPECT_EQ(form->maximumSize(), QSize(741, 597));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0, 0, 0));
    // Centred on any screen it fits on (the offscreen screen is too small at twice the density).
    const QRect screen = form->screen()->availableGeometry();
    // The two-pixel tolerance allows for rounding when the difference between screen and window
    // size is odd.
    if (screen.width() >= form->width() && screen.height() >= form->height()) {
        EXPECT_LE((form->geometry().center() - screen.center()).manhattanLength(), 2);
    }
}

TEST_F(Form1Layout, EveryControlSitsInItsContainerAtItsPlaceAndSizeWithItsStartVisibility)
{
    for (const Placement& expected : placements()) {
        SCOPED_TRACE(expected.name);
        const QWidget* widget = control(expected.name.c_str());
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), expected.container);
        EXPECT_EQ(widget->geometry(), expected.geometry);
        // isHidden reflects the control's own shown or hidden state even while its parent is
        // hidden, which suits Text1 and Label4 inside Frame3.
        EXPECT_EQ(!widget->isHidden(), expected.shown);
    }
}

// See issue 26: scaled down to fit a small screen, the whole window shrinks alike, texts and
// pictures drawn afresh at the new size, and comes back as it was at scale 1.
TEST_F(Form1Layout, AtAScaleEveryControlShrinksAlikeWithItsTextAndPicturesAndComesBackWhole)
{
    const qreal scale = 0.62;
    form->setLayoutScale(scale);
    EXPECT_EQ(form->size(), QSize(459, 370)); // 741 x 597 at 0.62: 459.42 x 370.14
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    for (const Placement& expected : placements()) {
        SCOPED_TRACE(expected.name);
        const QRect shown = control(expected.name.c_str())->geometry();
        const QRectF wanted(expected.geometry.x() * scale, expected.geometry.y() * scale, expected.geometry.width() * scale,
                            expected.geometry.height() * scale);
        // Positions may be off by half a pixel from rounding. Sizes may be off by one because both
        // edges round independently; Frame3's x of -21 becomes -13.02, for example.
        EXPECT_LE(std::abs(shown.x() - wanted.x()), 0.5);
        EXPECT_LE(std::abs(shown.y() - wanted.y()), 0.5);
        EXPECT_LE(std::abs(shown.width() - wanted.width()), 1.0);
        EXPECT_LE(std::abs(shown.height() - wanted.height()), 1.0);
    }
    // "SKIP", the last control at the bottom right, still lies inside the window.
    const QWidget* skip = control("Label4");
    // Label4 lies inside Frame3, which starts 21 px left of the window's edge, so its corner is
    // mapped into window coordinates before the containment check.
    EXPECT_TRUE(form->rect().contains(QRect(skip->mapTo(form.get(), QPoint(0, 0)), skip->size())));

    // These are the unscaled pixel sizes times 0.62, rounded: Label1 24 gives 14.88, so 15; Label3
    // 160 gives 99.2, so 99; trueans 32 gives 19.84, so 20.
    const std::vector<std::pair<const char*, int>> fonts{{"Label1", 15}, {"Label2", 11}, {"Label3", 99}, {"Label4", 8},
                                                         {"trueans", 20}, {"Text1", 15}, {"Command1", 7}};
    for (const auto& [name, pixelSize] : fonts)
        EXPECT_EQ(QFontInfo(control(name)->font()).pixelSize(), pixelSize) << name;

    // The pictures are made for the new sizes: shown without any scaling, pixel for pixel.
    const qreal ratio = form->devicePixelRatioF();
    // A picture copied after the scale change must be drawn at the box's new size rather than
    // stretched from the old one.
    form->copyPicture(2, 7, 5);
    const auto* box = control<PictureBox>("figure(2)");
    // 120 × 0.62 = 74.4, rounded to 74.
    EXPECT_EQ(box->size(), QSize(74, 74));
    EXPECT_EQ(box->picture().deviceIndependentSize(), QSizeF(box->size()));
    // The picture's pixel size is its logical size times the device pixel ratio, so at ratio 2 a
    // 74 × 74 box holds a 148 × 148 image.
    EXPECT_EQ(box->picture().size(), box->size() * ratio);
    const auto* image = control<ImageWidget>("Image1(9)");
    EXPECT_EQ(image->picture().size(), image->size() * ratio);

    // Returning to scale 1 must restore the exact integer geometry, Label3's 160 px font and
    // full-size pictures, not values rounded twice.
    form->setLayoutScale(1.0);
    EXPECT_EQ(form->size(), QSize(741, 597));
    for (const Placement& expected : placements())
        EXPECT_EQ(control(expected.name.c_str())->geometry(), expected.geometry) << expected.name;
    EXPECT_EQ(QFontInfo(control("Label3")->font()).pixelSize(), 160);
    EXPECT_EQ(box->picture().deviceIndependentSize(), QSizeF(120, 120));
}

TEST_F(Form1Layout, IntroPanelAndAnswerGridPlaceTheirControlsInWindowCoordinates)
{
    // Frame3 starts at x -21, so Text1 at 84 and Label4 at 658 land at 63 and 637. Frame1 at (14,
    // 336) puts Image1(0) at (35 + 14, 28 + 336).
    EXPECT_EQ(control("Text1")->mapTo(form.get(), QPoint(0, 0)), QPoint(63, 252));
    EXPECT_EQ(control("Label4")->mapTo(form.get(), QPoint(0, 0)), QPoint(637, 574));
    EXPECT_EQ(control("Image1(0)")->mapTo(form.get(), QPoint(0, 0)), QPoint(49, 364));
    EXPECT_EQ(control("Image1(15)")->mapTo(form.get(), QPoint(0, 0)), QPoint(49 + 63 * 3, 364 + 49 * 3));
}

TEST_F(Form1Layout, CaptionsAndTextsAreThoseOfANewGame)
{
    const std::vector<std::pair<const char*, QString>> captions{
        {"Label1", "Назовите цвет третьей и форму пятой фигур."},
        {"Label2", "90"},
        {"Label3", "4"},
        {"Label4", "SKIP"},
        {"trueans", "0"},
    };
    for (const auto& [name, caption] : captions) {
        SCOPED_TRACE(name);
        EXPECT_EQ(control<QLabel>(name)->text(), caption);
    }
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "Вопрос");
    // A new game fills the result box with thirty-two 'w' characters.
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QString(32, QLatin1Char('w')));
}

TEST_F(Form1Layout, TextsUseTheCarriedTypefaceAtTheirPixelSizes)
{
    struct Font {
        const char* name;
        int pixelSize;
        bool bold;
    };
    const std::vector<Font> fonts{
        {"Label1", 24, true}, {"Label2", 18, true}, {"Label3", 160, false}, {"Label4", 13, true},
        {"trueans", 32, true}, {"Text1", 24, true},
    };
    for (const Font& expected : fonts) {
        SCOPED_TRACE(expected.name);
        const QWidget* widget = control(expected.name);
        const QFontInfo info(widget->font());
        // QFontInfo reports the font actually matched, so this fails when the typeface cannot be
        // found and a fallback is used.
        EXPECT_EQ(info.family(), "Liberation Sans");
        EXPECT_EQ(info.pixelSize(), expected.pixelSize);
        EXPECT_EQ(info.bold(), expected.bold);
    }
    EXPECT_EQ(QFontInfo(control("Command1")->font()).family(), "Liberation Sans");
}

TEST_F(Form1Layout, LabelsAreCentredTransparentAndWrappedInTheirTextColour)
{
    const std::vector<std::pair<const char*, QColor>> labels{
        {"Label1", Qt::white}, {"Label2", Qt::white}, {"Label3", Qt::white}, {"trueans", Qt::white},
        {"Label4", QColor(128, 128, 128)},
    };
    for (const auto& [name, color] : labels) {
        SCOPED_TRACE(name);
        const auto* label = control<QLabel>(name);
        EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));
        EXPECT_TRUE(label->wordWrap());
        EXPECT_FALSE(label->autoFillBackground());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), color);
    }
}

TEST_F(Form1Layout, ResultBoxIsBlackOnWhiteSelectableAndCannotBeChanged)
{
    auto* text1 = control<QLineEdit>("Text1");
    EXPECT_EQ(text1->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(text1->palette().color(QPalette::Text), QColor(Qt::black));
    // Text1 starts hidden and must be shown so it can take the focus. The key clicks go straight
    // to the widget, not through the window.
    form->setVisible(Control::Text1, true);
    form->setText("p: 7 12");
    text1->setFocus();
    QTest::keyClick(text1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text1->selectedText(), "p: 7 12");
    // Typing and Backspace must leave the text as it was, while the Ctrl+A selection above shows
    // the text can still be selected.
    QTest::keyClicks(text1, "xyz");
    QTest::keyClick(text1, Qt::Key_Backspace);
    EXPECT_EQ(text1->text(), "p: 7 12");
}

// Stacking follows the order of siblings: the later one lies above.
bool isAbove(const QWidget* upper, const QWidget* lower)
{
    // Qt paints later children over earlier ones, so a higher index in the parent's children list
    // means higher in the stack.
    const QObjectList& siblings = upper->parentWidget()->children();
    return siblings.indexOf(upper) > siblings.indexOf(lower);
}

TEST_F(Form1Layout, IntroPanelLiesOverEveryControlAndTheVideoOverThePanel)
{
    const QWidget* frame3 = control("Frame3");
    for (QObject* child : form->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        // MediaPlayer1 is the one sibling meant to lie above Frame3; it is checked separately
        // below.
        if (!sibling || sibling == frame3 || sibling->objectName() == "MediaPlayer1")
            continue;
        SCOPED_TRACE(sibling->objectName().toStdString());
        EXPECT_TRUE(isAbove(frame3, sibling));
    }
    EXPECT_TRUE(isAbove(control("MediaPlayer1"), frame3));
}

TEST_F(Form1Layout, ButtonCoversTheQuestionAndTheDigitsLieOnDiscAndBox)
{
    EXPECT_TRUE(isAbove(control("Command1"), control("Label1")));
    EXPECT_TRUE(isAbove(control("Label2"), control("Shape2")));
    EXPECT_TRUE(isAbove(control("trueans"), control("Shape1")));

    showGameScreen();
    form->setVisible(Control::Command1, true);
    // Label1's centre (326, 287) also lies inside Command1's rectangle, so a click there reaches
    // the button rather than the question.
    EXPECT_EQ(form->childAt(control("Label1")->geometry().center()), control("Command1"));
}

} // namespace
} // namespace brindova::test
