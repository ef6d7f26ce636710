/*
 * Checks FigureStore, which serves six frames for each of the sixteen figure codes, plus an answer
 * image and an answer icon, at a given device pixel ratio and an optional logical size. Frame 0 is
 * black, frame 5 is the committed artwork, and frames 1 to 4 are that artwork dimmed in proportion
 * to the frame number. picture(k, element) is a 1-based view of the same frames. One shared store
 * serves most tests. Other tests build their own store to check the normal-density-only store, the
 * preparation of frames by the event loop, and the faults raised for lookups out of range.
 */
#include "PictureProbe.h"

#include "core/InternalFault.h"
#include "window/figures/FigureStore.h"
#include "testsupport/Eventually.h"
#include "testsupport/QtEventLoop.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace brindova::test {
namespace {

class FigureStoreTest : public testing::Test {
protected:
    // Built once for the suite and released in TearDownTestSuite, which runs inside RUN_ALL_TESTS
    // while the GUI application from the test main still exists.
    static void SetUpTestSuite() { store = std::make_unique<FigureStore>(); }
    static void TearDownTestSuite() { store.reset(); }

    static QImage committed(FigureCode code, const char* suffix)
    {
        const QString name = QStringLiteral("figure-%1%2").arg(code, 2, 10, QLatin1Char('0')).arg(QLatin1String(suffix));
        return QImage(QDir(QStringLiteral(BRINDOVA_FIGURE_FOLDER)).filePath(name)).convertToFormat(QImage::Format_RGB32);
    }

    static inline std::unique_ptr<FigureStore> store;
};

struct Density {
    qreal ratio;
    int side;
    const char* suffix;
};
// For each density: the ratio to ask for, the side in device pixels that is expected, and the
// suffix of the committed file.
const std::array<Density, 2> densities{{{1.0, 120, ".png"}, {2.0, 240, "@2x.png"}}};

TEST_F(FigureStoreTest, FrameZeroIsOneBlackPictureForEveryCode)
{
    for (const Density& density : densities) {
        const QImage black = store->frame(0, 0, density.ratio).toImage();
        ASSERT_EQ(black.size(), QSize(density.side, density.side));
        for (int y = 0; y < black.height(); ++y)
            for (int x = 0; x < black.width(); ++x)
                ASSERT_EQ(black.pixel(x, y) & 0xffffffu, 0u) << "pixel " << x << ", " << y;
        // Every other code must give the same black image as code 0.
        for (FigureCode code = 1; code < figureCodeCount; ++code)
            EXPECT_EQ(store->frame(code, 0, density.ratio).toImage(), black) << "code " << code;
    }
}

TEST_F(FigureStoreTest, FrameFiveIsTheCommittedPictureAndTheAnswerImage)
{
    for (const Density& density : densities)
        for (FigureCode code = 0; code < figureCodeCount; ++code) {
            SCOPED_TRACE("code " + std::to_string(code) + " at ratio " + std::to_string(density.ratio));
            const QImage full = store->frame(code, 5, density.ratio).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage expected = committed(code, density.suffix);
            ASSERT_EQ(full.size(), expected.size());
            EXPECT_EQ(differenceOf(full, expected).largest, 0);
            // Equal cache keys show that the answer image and frame 5 share one pixmap's data,
            // which is stronger than having equal pixels.
            EXPECT_EQ(store->answerImage(code, density.ratio).cacheKey(),
                      store->frame(code, 5, density.ratio).cacheKey());
        }
}

// Frames 1 to 4 differ from frame 5 only in brightness: each channel times f / 5, rounded.
TEST_F(FigureStoreTest, FrameIsFullBrightnessPictureTimesFrameOverFive)
{
    for (const Density& density : densities)
        for (FigureCode code = 0; code < figureCodeCount; ++code) {
            const QImage full = store->frame(code, 5, density.ratio).toImage();
            for (int f = 1; f <= 4; ++f) {
                SCOPED_TRACE("code " + std::to_string(code) + ", frame " + std::to_string(f)
                             + " at ratio " + std::to_string(density.ratio));
                const QImage dimmed = store->frame(code, f, density.ratio).toImage();
                ASSERT_EQ(dimmed.size(), full.size());
                int mismatches = 0;
                for (int y = 0; y < full.height(); ++y)
                    for (int x = 0; x < full.width(); ++x) {
                        const Rgb c = rgbAt(full, x, y);
                        // Rounds to the nearest value; for example 224 at frame 2 gives 89.6,
                        // which becomes 90, and 185 at frame 3 gives exactly 111. No pixel may
                        // differ at all.
                        auto scaled = [f](int value) { return int(std::lround(value * f / 5.0)); };
                        const Rgb expected{scaled(c.red), scaled(c.green), scaled(c.blue)};
                        mismatches += channelDistance(rgbAt(dimmed, x, y), expected) != 0;
                    }
                EXPECT_EQ(mismatches, 0);
            }
        }
}

TEST_F(FigureStoreTest, ArrayNumberKHoldsTheFramesOfCodeKMinusOne)
{
    // The element runs over the same six frames, 0 to 5, as in frame.
    for (int k = 1; k <= 16; ++k)
        for (int element = 0; element < 6; ++element)
            EXPECT_EQ(store->picture(k, element).toImage(), store->frame(k - 1, element).toImage())
                << "Picture" << k << "(" << element << ")";
    // Picture7 holds the green star: green at its middle, black between its lower points.
    const QImage greenStar = store->picture(7, 5).toImage();
    const Rgb middle = rgbAt(greenStar, 61, 62);
    EXPECT_GT(middle.green, middle.red + 100);
    EXPECT_GT(middle.green, middle.blue + 100);
    EXPECT_EQ(describe(rgbAt(greenStar, 61, 105)), describe({0, 0, 0}));
}

TEST_F(FigureStoreTest, DoubleDensityPicturesCoverTheSameLogicalSize)
{
    // Ratios 1.5 and 3 also get the double-density set at ratio 2, so every frame is 240 device
    // pixels covering 120 logical pixels, and the answer icon is 72 device pixels covering 36.
    for (qreal ratio : {2.0, 1.5, 3.0}) {
        SCOPED_TRACE("ratio " + std::to_string(ratio));
        for (int f = 0; f < 6; ++f) {
            const QPixmap& frame = store->frame(9, f, ratio);
            EXPECT_EQ(frame.size(), QSize(240, 240));
            EXPECT_EQ(frame.devicePixelRatio(), 2.0);
            EXPECT_EQ(frame.deviceIndependentSize(), QSizeF(120, 120));
        }
        EXPECT_EQ(store->answerIcon(9, ratio).size(), QSize(72, 72));
        EXPECT_EQ(store->answerIcon(9, ratio).deviceIndependentSize(), QSizeF(36, 36));
    }
    // Without a ratio argument the normal set is served: ratio 1 and an answer icon of 36 pixels.
    EXPECT_EQ(store->frame(9, 5).devicePixelRatio(), 1.0);
    EXPECT_EQ(store->answerIcon(9).size(), QSize(36, 36));
}

// A 36 x 36 image covers 10/3 x 10/3 pixels of the full picture each; a smooth scale averages
// them, so each image pixel is close to the mean of its patch of the picture.
TEST_F(FigureStoreTest, AnswerIconIsTheAnswerImageScaledDownSmoothly)
{
    for (const Density& density : densities)
        for (FigureCode code = 0; code < figureCodeCount; ++code) {
            SCOPED_TRACE("code " + std::to_string(code) + " at ratio " + std::to_string(density.ratio));
            const QImage full = store->answerImage(code, density.ratio).toImage();
            const QImage icon = store->answerIcon(code, density.ratio).toImage();
            const int iconSide = icon.width();
            double error = 0.0;
            for (int y = 0; y < iconSide; ++y)
                for (int x = 0; x < iconSide; ++x) {
                    // The bounds are floored, so patches are 3 or 4 pixels wide. For a 120 pixel
                    // picture, icon column 0 covers columns 0 to 2, column 1 covers 3 to 5, and
                    // column 2 covers 6 to 9.
                    const QRect patch(QPoint(x * full.width() / iconSide, y * full.height() / iconSide),
                                      QPoint((x + 1) * full.width() / iconSide - 1, (y + 1) * full.height() / iconSide - 1));
                    // A smooth scale to one pixel stands in for the mean of the patch.
                    const QImage area = full.copy(patch).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                    error += channelDistance(rgbAt(icon, x, y), rgbAt(area, 0, 0));
                }
            // The mean channel distance per icon pixel must stay below 12.
            EXPECT_LT(error / (iconSide * iconSide), 12.0);
        }
}

// On screens of normal density only, the store skips the double-density set and serves the
// normal pictures at any ratio.
TEST_F(FigureStoreTest, StoreForNormalScreensServesNormalPicturesAtEveryRatio)
{
    // Built for ratio 1.0, so even a request at ratio 2 must return the same 120 pixel, ratio 1
    // frame as the shared store gives at ratio 1.
    const FigureStore normalOnly(1.0);
    for (FigureCode code = 0; code < figureCodeCount; ++code)
        for (int f = 0; f < 6; ++f) {
            const QPixmap& frame = normalOnly.frame(code, f, 2.0);
            EXPECT_EQ(frame.size(), QSize(120, 120));
            EXPECT_EQ(frame.devicePixelRatio(), 1.0);
            EXPECT_EQ(frame.toImage(), store->frame(code, f, 1.0).toImage()) << "code " << code << ", frame " << f;
        }
    EXPECT_EQ(normalOnly.answerIcon(3, 2.0).size(), QSize(36, 36));
}

// See issue 26: a window scaled down to fit its screen gets its pictures drawn for their new
// size, from the artwork of its density, smoothly, so they are shown unscaled.
TEST_F(FigureStoreTest, PicturesForAScaledWindowAreTheArtworkScaledSmoothlyToTheirSize)
{
    struct Size {
        qreal ratio;
        int side;
        const char* artwork;
    };
    for (const Size& size : {Size{1.0, 96, ".png"}, Size{2.0, 96, "@2x.png"}, Size{1.5, 103, "@2x.png"}, Size{1.0, 58, ".png"}}) {
        SCOPED_TRACE("side " + std::to_string(size.side) + " at ratio " + std::to_string(size.ratio));
        // The side in device pixels is rounded: 96 at ratio 2 gives 192, and 103 at ratio 1.5
        // gives 154.5, which lround rounds up to 155.
        const int device = static_cast<int>(std::lround(size.side * size.ratio));
        const QImage expected = committed(6, size.artwork).scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int f = 0; f < 6; ++f) {
            const QPixmap& frame = store->frame(6, f, size.ratio, size.side);
            ASSERT_EQ(frame.size(), QSize(device, device));
            EXPECT_EQ(frame.deviceIndependentSize(), QSizeF(size.side, size.side));
            const QImage shown = frame.toImage();
            double error = 0.0;
            for (int y = 0; y < device; ++y)
                for (int x = 0; x < device; ++x) {
                    const Rgb want = rgbAt(expected, x, y);
                    // The expected frame is the smoothly scaled artwork dimmed with integer
                    // rounding; for example 200 at frame 3 gives 602 / 5 = 120. The mean distance
                    // must stay below 2.
                    const Rgb dimmed{(want.red * f + 2) / 5, (want.green * f + 2) / 5, (want.blue * f + 2) / 5};
                    error += channelDistance(rgbAt(shown, x, y), dimmed);
                }
            EXPECT_LT(error / (device * device), 2.0) << "frame " << f;
        }
        // At a scaled size, the black frame 0 of two different codes is one shared pixmap.
        EXPECT_EQ(store->frame(2, 0, size.ratio, size.side).cacheKey(), store->frame(13, 0, size.ratio, size.side).cacheKey());
        const QPixmap& icon = store->answerIcon(6, size.ratio, 22);
        EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(22, 22));
        // The icon side in device pixels is 22 times the ratio, rounded: 22, 44 or 33 for the
        // sizes above.
        EXPECT_EQ(icon.size(), QSize(1, 1) * static_cast<int>(std::lround(22 * size.ratio)));
    }
}

// Start-up decodes the normal pictures and scales the answer images, nothing more, at any
// ratio; the frames are prepared once the event loop runs, long before a round shows them, and
// come out the same as those prepared on the spot by a lookup.
TEST_F(FigureStoreTest, EventLoopPreparesEveryFrameAfterStartUp)
{
    // A store built here, for ratio 2, is not complete yet when it returns, but its answer icons
    // are already usable.
    const FigureStore fresh(2.0);
    EXPECT_FALSE(fresh.isComplete());
    EXPECT_EQ(fresh.answerIcon(4, 2.0).size(), QSize(72, 72));
    // Polls for up to 20 seconds and turns the event loop between polls until the store reports
    // every frame prepared.
    ASSERT_TRUE(test::eventually("every frame prepared", [&] { return fresh.isComplete(); }, std::chrono::seconds(20),
                                 test::turnTheEventLoop));
    for (const Density& density : densities)
        for (FigureCode code = 0; code < figureCodeCount; ++code)
            for (int f = 0; f < 6; ++f)
                EXPECT_EQ(fresh.frame(code, f, density.ratio).toImage(), store->frame(code, f, density.ratio).toImage())
                    << "code " << code << ", frame " << f << " at ratio " << density.ratio;
}

TEST_F(FigureStoreTest, LookupOutsideTheStoreIsAnInternalFault)
{
    // picture takes k from 1 to 16 and an element from 0 to 5; frame and answerIcon take codes
    // from 0 to 15, and frame takes frames from 0 to 5. Anything else throws InternalFault, and
    // picture(16, 5) is the last valid lookup.
    EXPECT_THROW(store->picture(0, 0), InternalFault);
    EXPECT_THROW(store->picture(17, 0), InternalFault);
    EXPECT_THROW(store->picture(1, 6), InternalFault);
    EXPECT_THROW(store->frame(-1, 0), InternalFault);
    EXPECT_THROW(store->frame(16, 5), InternalFault);
    EXPECT_THROW(store->frame(0, -1), InternalFault);
    EXPECT_THROW(store->answerIcon(16), InternalFault);
    EXPECT_NO_THROW(store->picture(16, 5));
}

} // namespace
} // namespace brindova::test
