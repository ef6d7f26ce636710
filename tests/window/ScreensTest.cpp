#include "GameInWindow.h"
#include "ScreenPixels.h"

#include "resultcoder/Decoding.h"
#include "window/ImageWidget.h"
#include "window/PictureBox.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace brindova::test {
namespace {

// The result code the real coder made, without a key, for the result of the game these tests
// play ("p: 30 45", by `brindova-code make "p: 30 45"`): the result screen shows what a player
// sees. Any other result is a game that no longer plays as it did.
class CodeOfThisGame {
public:
    static constexpr const char* result = "p: 30 45";
    static constexpr const char* code = "G23D6-B5B9G-1W2VE-HZDQF-EENB7";

    std::string MakeCode(std::string text)
    {
        if (text != result)
            throw std::runtime_error("the game ended with \"" + text + "\", not \"" + result
                                     + "\": make its code with brindova-code make");
        return code;
    }
};

class Screens : public GameInWindow {
protected:
    Screens() { coders = &codesOfThisGame; }

    ResultCoderFactoryOf<CodeOfThisGame> codesOfThisGame;
};

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QRect skipLabel(637, 574, 85, 22);
const QRect countdownLabel(175, 203, 421, 169);
const QRect resultBox(63, 252, 603, 37);

QPoint middleOfFigureBox(int slot)
{
    return {14 + 119 * slot + 60, 105 + 60};
}

TEST_F(Screens, IntroShowsOnlyTheGreySkipOnBlack)
{
    const ScreenPixels intro(*form);
    intro.saveAs("intro");
    EXPECT_TRUE(intro.contains(skipLabel, QColor(128, 128, 128)));
    EXPECT_TRUE(intro.blackOutside({skipLabel}));
}

TEST_F(Screens, CountdownShowsOnlyTheWhiteDigitOnBlack)
{
    click("Label4");
    const ScreenPixels countdown(*form);
    countdown.saveAs("countdown");
    EXPECT_TRUE(countdown.contains(countdownLabel, white));
    EXPECT_TRUE(countdown.blackOutside({countdownLabel}));
}

TEST_F(Screens, ARoundShowsItsFiguresTheClockOnItsDiscAndTheScoreInItsBox)
{
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return onScreen("Command1"); }));
    const ScreenPixels round(*form);
    round.saveAs("round");

    const GameState& state = core->state();
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        const QColor middle = round.at(middleOfFigureBox(slot));
        if (slot < state.figureCount)
            EXPECT_EQ(ScreenPixels::figureColor(middle), colorOf(state.figures.at(static_cast<std::size_t>(slot))));
        else
            EXPECT_EQ(middle, black);
    }

    // The grey disc shows around the digits of the clock, which stand on it with no background.
    const QColor disc(64, 64, 64);
    for (QPoint point : {QPoint(623, 459), QPoint(666, 459), QPoint(644, 439), QPoint(644, 480)})
        EXPECT_EQ(round.at(point), disc) << point.x() << "," << point.y();
    EXPECT_TRUE(round.contains(QRect(609, 448, 71, 29), white));
    EXPECT_EQ(round.at(QPoint(613, 436)), black);

    // The navy score box has a one-pixel cyan outline.
    const QColor cyan(0, 255, 255);
    for (QPoint point : {QPoint(588, 530), QPoint(707, 530), QPoint(600, 511), QPoint(600, 560)})
        EXPECT_EQ(round.at(point), cyan) << point.x() << "," << point.y();
    EXPECT_EQ(round.at(QPoint(590, 513)), QColor(0, 0, 128));
    EXPECT_EQ(round.at(QPoint(587, 530)), black);
    EXPECT_TRUE(round.contains(QRect(588, 518, 120, 36), white));
}

TEST_F(Screens, TheAnswerGridShowsItsColoursByColumnUnderTheQuestionWithTheFiguresGone)
{
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return onScreen("Frame1"); }));
    const ScreenPixels answering(*form);
    answering.saveAs("answer");

    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(answering.at(middleOfFigureBox(slot)), black) << slot;
    for (int code = 0; code < 16; ++code) {
        const QPoint middle(49 + 63 * (code / 4) + 18, 364 + 49 * (code % 4) + 18);
        EXPECT_EQ(ScreenPixels::figureColor(answering.at(middle)), code / 4) << code;
    }
    EXPECT_EQ(answering.at(QPoint(49 + 63 + 40, 364 + 18)), black);
    EXPECT_TRUE(answering.contains(QRect(14, 252, 624, 71), white));
}

// The keyboard's frame is a white ring on the black panel around the image, clear of its
// picture: the figures look the same with and without it.
TEST_F(Screens, TheFocusFrameRingsItsImageInWhiteAndLeavesEveryFigureAsItWas)
{
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return onScreen("Frame1"); }));
    const QRect image0(49, 364, 36, 36);
    const QRect image4(49 + 63, 364, 36, 36);
    const ScreenPixels onFirst(*form);
    onFirst.saveAs("answer-focus-first");
    QTest::keyClick(form->windowHandle(), Qt::Key_Right);
    const ScreenPixels onSecond(*form);
    onSecond.saveAs("answer-focus-second");

    // Across the left edge of the ring around Image1(0): two white pixels, then three black
    // ones up to the picture.
    const std::vector<std::pair<int, QColor>> acrossTheLeftEdge{
        {43, black}, {44, white}, {45, white}, {46, black}, {47, black}, {48, black}};
    for (const auto& [x, color] : acrossTheLeftEdge) {
        EXPECT_EQ(onFirst.at(QPoint(x, 382)), color) << x;
        EXPECT_EQ(onSecond.at(QPoint(x, 382)), black) << x;
    }
    for (QPoint ring : {QPoint(66, 359), QPoint(66, 404), QPoint(89, 382)})
        EXPECT_EQ(onFirst.at(ring), white) << ring.x() << "," << ring.y();
    EXPECT_EQ(onSecond.at(QPoint(49 + 63 - 5, 382)), white);

    EXPECT_EQ(onFirst.area(image0), onSecond.area(image0));
    EXPECT_EQ(onFirst.area(image4), onSecond.area(image4));
}

// See issue 26: the picture of the result shows a code that decodes to this game's score and
// round, as a player sees it; a picture of anything else differs from it.
TEST_F(Screens, TheResultIsTheCodeOfTheGamesResultInItsBoxOnAnOtherwiseBlackWindow)
{
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return gameOver(); }));
    ASSERT_TRUE(fatalErrors.faults.empty()) << fatalErrors.faults.front();
    const std::string shown = qobject_cast<QLineEdit*>(control("Text1"))->text().toStdString();
    const resultcoder::Decoded decoded = resultcoder::decode(shown, std::nullopt);
    EXPECT_EQ(decoded.status, resultcoder::Status::Valid) << shown << ": " << decoded.reason;
    EXPECT_EQ(decoded.code, shown) << "the box shows the code as the coder writes it";
    EXPECT_EQ(decoded.text, "p: " + qobject_cast<QLabel*>(control("trueans"))->text().toStdString() + " "
                                + std::to_string(core->state().roundNo));
    const ScreenPixels result(*form);
    result.saveAs("result");
    EXPECT_TRUE(result.contains(resultBox, white));
    EXPECT_TRUE(result.contains(resultBox, black));
    EXPECT_TRUE(result.blackOutside({resultBox}));
}

// On a high-density screen the figures come from the 2x artwork and are drawn unscaled.
TEST_F(Screens, FiguresUseTheArtworkOfTheScreensPixelRatioPixelForPixel)
{
    const qreal expected = form->devicePixelRatioF() > 1.0 ? 2.0 : 1.0;
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return onScreen("Command1"); }));
    auto* box = form->findChild<PictureBox*>(QStringLiteral("figure(0)"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->picture().devicePixelRatio(), expected);
    EXPECT_EQ(form->findChild<ImageWidget*>(QStringLiteral("Image1(7)"))->picture().devicePixelRatio(), expected);

    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = box->picture().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), picture.size());
    EXPECT_TRUE(shown == picture);
}

// See issue 26: scaled down to fit a small screen, the figures are drawn for their new size (from
// the 2x artwork on a screen of double density) and shown unscaled, in their colours.
TEST_F(Screens, ScaledDownTheFiguresAreDrawnForTheirNewSizeAndShownPixelForPixel)
{
    const qreal scale = 0.8;
    form->setLayoutScale(scale);
    click("Label4");
    ASSERT_TRUE(playUntil([this] { return onScreen("Command1"); }));
    const ScreenPixels round(*form);
    const GameState& state = core->state();
    for (int slot = 0; slot < state.figureCount; ++slot) {
        SCOPED_TRACE(slot);
        auto* box = form->findChild<PictureBox*>(QStringLiteral("figure(%1)").arg(slot));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->size(), QSize(96, 96));
        EXPECT_EQ(box->picture().size(), box->size() * form->devicePixelRatioF());
        EXPECT_EQ(ScreenPixels::figureColor(round.at(box->geometry().center())),
                  colorOf(state.figures.at(static_cast<std::size_t>(slot))));
        const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = box->picture().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), picture.size());
        EXPECT_TRUE(shown == picture);
    }
    // The clock is still written on its disc, scaled alike.
    EXPECT_EQ(round.at(QPoint(std::lround(644 * scale), std::lround(439 * scale))), QColor(64, 64, 64));
}

} // namespace
} // namespace brindova::test
