#include "window/WindowPlacement.h"
#include "window/WindowLayout.h"

#include <QMargins>
#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

namespace brindova::test {
namespace {

struct Opening {
    const char* screen;
    QRect available;
    QSize frame;
    QRect expected;
};

TEST(OpeningFrameTest, IsCentredAndKeepsTheTitleBarOnScreensTooSmall)
{
    const QSize window(743, 618); // the client area with a window manager's frame and title bar
    const Opening cases[] = {
        {"1024 x 768", QRect(0, 0, 1024, 768), window, QRect(140, 75, 743, 618)},
        {"1920 x 1080 with a panel on top", QRect(0, 32, 1920, 1048), window, QRect(588, 247, 743, 618)},
        {"800 x 600: too low", QRect(0, 0, 800, 600), window, QRect(28, 0, 743, 618)},
        {"640 x 480: too narrow and too low", QRect(0, 0, 640, 480), window, QRect(0, 0, 743, 618)},
        {"the second screen, right of the first", QRect(1024, 0, 1280, 1024), window, QRect(1292, 203, 743, 618)},
        {"640 x 480 with a panel on the left", QRect(48, 0, 592, 480), window, QRect(48, 0, 743, 618)},
    };
    for (const Opening& opening : cases) {
        SCOPED_TRACE(opening.screen);
        EXPECT_EQ(openingFrame(opening.frame, opening.available), opening.expected);
    }
}

struct Screen {
    const char* name;
    QRect available; // in logical pixels: a Qt scale factor of 1.5 turns 1024 x 768 into 683 x 512
    QMargins frame;
    qreal expected;
};

// See issue 26: on a screen too small for it the window is scaled down, frame included, as far as
// it must and no further.
TEST(FittingScaleTest, IsTheLargestUpToOneAtWhichTheWindowAndItsFrameFitTheFreeArea)
{
    const QSize client = WindowLayout::clientArea;
    const QMargins titleBar(1, 24, 1, 1);
    const Screen screens[] = {
        {"1024 x 768", QRect(0, 0, 1024, 768), titleBar, 1.0},
        {"1920 x 1080 with a panel", QRect(0, 32, 1920, 1048), titleBar, 1.0},
        {"800 x 600", QRect(0, 0, 800, 600), titleBar, (600.0 - 25) / 597},
        {"800 x 600 without a frame", QRect(0, 0, 800, 600), QMargins(), 1.0},
        {"1024 x 600 with a panel of 32 px", QRect(0, 32, 1024, 568), titleBar, (568.0 - 25) / 597},
        {"1024 x 768 at a scale factor of 1.5", QRect(0, 0, 683, 512), titleBar, (512.0 - 25) / 597},
        {"800 x 600 at a scale factor of 2", QRect(0, 0, 400, 300), titleBar, (300.0 - 25) / 597},
        {"640 x 480, too narrow as well", QRect(0, 0, 640, 480), QMargins(4, 4, 4, 4), (480.0 - 8) / 597},
        {"a narrow portrait screen", QRect(0, 0, 600, 1024), titleBar, (600.0 - 2) / 741},
        {"a screen far too small", QRect(0, 0, 100, 80), titleBar, 0.25},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const qreal scale = fittingScale(client, screen.frame, screen.available);
        EXPECT_NEAR(scale, screen.expected, 1e-9);
        if (scale == 0.25)
            continue;
        // The window as laid out at that scale fits, frame and all.
        const QSize laidOut = WindowLayout::scaled(QRect(QPoint(0, 0), client), scale).size()
                              + QSize(screen.frame.left() + screen.frame.right(), screen.frame.top() + screen.frame.bottom());
        EXPECT_LE(laidOut.width(), screen.available.width());
        EXPECT_LE(laidOut.height(), screen.available.height());
    }
}

} // namespace
} // namespace brindova::test
