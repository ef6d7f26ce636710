/*
 * Checks the pictures drawn by paintFigure for all sixteen figure codes, at density 1 and at
 * density 2. Each picture is painted once in SetUpTestSuite into two static arrays, and every test
 * only reads from them. The tests sample pixels with the PictureProbe helpers and check the
 * picture size, the tones of the fill, the direction of the light, that the black background is
 * clear, the extent of the rim and its profile across the edge, that the double-density picture
 * agrees with the normal one, and that the committed files match. The tables below are indexed by
 * shapeOf and colorOf of a code.
 */
#include "PictureProbe.h"

#include "tools/figures/FigurePainter.h"

#include <QDir>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <string>
#include <vector>

namespace brindova::test {
namespace {

// Indexed by shapeOf(code); squareShape is the index of "square" in this list.
const std::array<const char*, 4> shapeNames{"circle", "square", "star", "triangle"};
constexpr int squareShape = 1;

struct Tones {
    Rgb pale;
    Rgb full;
    Rgb dark;
};
// Indexed by colorOf(code), in the same order as colorNames in nameOf: blue, green, red, yellow.
// Each pale tone has a lowest channel between 128 and 129, which keeps the fill below the 140
// threshold used by brightBounds.
const std::array<Tones, 4> tonesOfColor{{
    {{128, 179, 224}, {0, 95, 185}, {1, 31, 59}},
    {{129, 224, 143}, {0, 185, 30}, {0, 58, 8}},
    {{227, 129, 128}, {192, 0, 0}, {61, 1, 1}},
    {{255, 251, 128}, {246, 236, 0}, {79, 77, 2}},
}};

// The outer edge of the rim of each shape: the first and last pixel column and row it reaches.
const std::array<QRect, 4> extentOfShape{
    QRect(QPoint(5, 4), QPoint(116, 115)),
    QRect(QPoint(8, 5), QPoint(112, 109)),
    QRect(QPoint(4, 2), QPoint(118, 110)),
    QRect(QPoint(9, 8), QPoint(112, 106)),
};

// Pixels clear of each shape and of its glow, beside the corners of the picture.
const std::array<std::vector<QPoint>, 4> outsideOfShape{{
    {{12, 12}, {108, 108}, {108, 12}, {12, 108}},
    {{60, 1}, {3, 60}, {117, 60}, {60, 114}},
    {{20, 20}, {100, 20}, {61, 105}, {3, 80}},
    {{20, 20}, {100, 20}, {61, 3}, {61, 111}, {112, 60}},
}};

// The sixteen pictures, painted once for all tests.
class FigurePictureTest : public testing::Test {
protected:
    // gtest runs this once before the first test of the suite, so all tests share the same
    // thirty-two images.
    static void SetUpTestSuite()
    {
        for (FigureCode code = 0; code < figureCodeCount; ++code) {
            normal[code] = paintFigure(code, 1);
            doubled[code] = paintFigure(code, 2);
        }
    }

    // Gives a readable name for SCOPED_TRACE, such as "green star" for the code whose colorOf is 1
    // and whose shapeOf is 2.
    static std::string nameOf(FigureCode code)
    {
        static const std::array<const char*, 4> colorNames{"blue", "green", "red", "yellow"};
        return std::string(colorNames[colorOf(code)]) + " " + shapeNames[shapeOf(code)];
    }

    static inline std::array<QImage, figureCodeCount> normal;
    static inline std::array<QImage, figureCodeCount> doubled;
};

// The three channels may differ by at most 4. For example (210, 212, 214) counts as grey, but
// (200, 205, 210) does not.
bool isGrey(Rgb c)
{
    return std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) <= 4;
}

TEST_F(FigurePictureTest, PicturesAre120SquareAndTheirDoubleDensityTwinsTwiceThat)
{
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        SCOPED_TRACE(nameOf(code));
        EXPECT_EQ(normal[code].size(), QSize(120, 120));
        EXPECT_EQ(doubled[code].size(), QSize(240, 240));
        // No alpha channel means the picture is opaque, so the background checks below really do
        // see black and not transparency.
        EXPECT_FALSE(normal[code].hasAlphaChannel());
    }
}

// The pale tone is sampled near the upper left, the full tone at the centre and the dark tone near
// the lower right, with a tolerance of 10 per channel.
TEST_F(FigurePictureTest, SquareShowsPaleFullAndDarkToneAtTheirSpots)
{
    for (int color = 0; color < 4; ++color) {
        const QImage& picture = normal[figureCode(squareShape, color)];
        const Tones& tones = tonesOfColor[color];
        SCOPED_TRACE(nameOf(figureCode(squareShape, color)));
        EXPECT_LE(channelDistance(rgbAt(picture, 12, 12), tones.pale), 10) << describe(rgbAt(picture, 12, 12));
        EXPECT_LE(channelDistance(rgbAt(picture, 60, 60), tones.full), 10) << describe(rgbAt(picture, 60, 60));
        EXPECT_LE(channelDistance(rgbAt(picture, 106, 106), tones.dark), 10) << describe(rgbAt(picture, 106, 106));
    }
}

// The light falls mainly from above: the upper right corner is lighter than the lower left.
TEST_F(FigurePictureTest, BlueSquareIsLighterUpperRightThanLowerLeft)
{
    // Fixed expected values are given for blue only; the loop below checks every colour only for
    // the relative order.
    const QImage& blue = normal[figureCode(squareShape, 0)];
    EXPECT_LE(channelDistance(rgbAt(blue, 100, 10), {32, 119, 199}), 10) << describe(rgbAt(blue, 100, 10));
    EXPECT_LE(channelDistance(rgbAt(blue, 10, 100), {16, 76, 130}), 10) << describe(rgbAt(blue, 10, 100));

    for (int color = 0; color < 4; ++color) {
        const QImage& picture = normal[figureCode(squareShape, color)];
        const Rgb upperRight = rgbAt(picture, 100, 10);
        const Rgb lowerLeft = rgbAt(picture, 10, 100);
        SCOPED_TRACE(nameOf(figureCode(squareShape, color)));
        // The channel sum at the upper right must exceed the one at the lower left by more than
        // 60.
        EXPECT_GT(upperRight.red + upperRight.green + upperRight.blue,
                  lowerLeft.red + lowerLeft.green + lowerLeft.blue + 60);
    }
}

// The shading belongs to the picture: where the shapes overlap, all four show the same fill.
TEST_F(FigurePictureTest, EveryShapeOfAColourIsShadedAlike)
{
    // These points lie inside all four outlines, so each shape can be compared pixel for pixel
    // with the square of its colour, within 1 per channel.
    const std::vector<QPoint> insideEveryShape{{61, 30}, {61, 62}, {45, 75}, {78, 75}, {61, 88}};
    for (int color = 0; color < 4; ++color)
        for (int shape = 0; shape < 4; ++shape)
            for (QPoint point : insideEveryShape) {
                SCOPED_TRACE(nameOf(figureCode(shape, color)) + " at " + std::to_string(point.x())
                             + ", " + std::to_string(point.y()));
                EXPECT_LE(channelDistance(rgbAt(normal[figureCode(shape, color)], point.x(), point.y()),
                                          rgbAt(normal[figureCode(squareShape, color)], point.x(), point.y())),
                          1);
            }
}

TEST_F(FigurePictureTest, BackgroundAroundTheFigureIsBlack)
{
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        // A copy, so that adding the four corner pixels leaves the shared table unchanged;
        // describe is compared so that a failure prints the colour found.
        std::vector<QPoint> points = outsideOfShape[shapeOf(code)];
        points.insert(points.end(), {{0, 0}, {119, 0}, {0, 119}, {119, 119}});
        for (QPoint point : points) {
            SCOPED_TRACE(nameOf(code) + " at " + std::to_string(point.x()) + ", " + std::to_string(point.y()));
            EXPECT_EQ(describe(rgbAt(normal[code], point.x(), point.y())), describe({0, 0, 0}));
        }
    }
}

TEST_F(FigurePictureTest, RimReachesTheExtentOfEachShape)
{
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        SCOPED_TRACE(nameOf(code));
        const QRect expected = extentOfShape[shapeOf(code)];
        // With threshold 140, the light grey rim (green 200 to 235 per the rim test) counts as
        // bright but the fill does not, so the bounds trace the outer rim; each side may be off by
        // up to 2 pixels.
        const QRect found = brightBounds(normal[code], 140);
        EXPECT_NEAR(found.left(), expected.left(), 2);
        EXPECT_NEAR(found.right(), expected.right(), 2);
        EXPECT_NEAR(found.top(), expected.top(), 2);
        EXPECT_NEAR(found.bottom(), expected.bottom(), 2);
    }
}

// Places on the edge of each shape, each with the direction pointing away from the figure.
struct EdgeSpot {
    QPointF point;
    QPointF outwards;
};

// Returns points on the outline of the shape with outward unit normals. The circle gets eight
// points at 45 degree steps, 56 pixels from (61, 60). The square gets the middle of each side. The
// star and the triangle get the middle of each edge of their outline.
std::vector<EdgeSpot> edgeSpotsOf(int shape)
{
    auto unit = [](QPointF v) { return v / std::hypot(v.x(), v.y()); };
    auto across = [&](QPointF from, QPointF to, QPointF centre) {
        const QPointF middle = (from + to) / 2;
        // The edge direction is turned by 90 degrees and flipped if it points toward the centre.
        // For apex (61, 8) to left (9, 107), the turned vector is (99, 52), the midpoint is (35,
        // 57.5) and the midpoint minus centre is (-26, -16.5). Their dot product is negative, so
        // the normal becomes about (-0.885, -0.465), pointing up and to the left, away from the
        // figure.
        QPointF normal = unit(QPointF(to.y() - from.y(), from.x() - to.x()));
        if (QPointF::dotProduct(normal, middle - centre) < 0)
            normal = -normal;
        return EdgeSpot{middle, normal};
    };
    std::vector<EdgeSpot> spots;
    switch (shape) {
    case 0:
        for (int k = 0; k < 8; ++k) {
            const QPointF direction(std::cos(k * M_PI / 4), std::sin(k * M_PI / 4));
            spots.push_back({QPointF(61, 60) + direction * 56, direction});
        }
        break;
    case 1:
        spots = {{{60.5, 5}, {0, -1}}, {{113, 57.5}, {1, 0}}, {{60.5, 110}, {0, 1}}, {{8, 57.5}, {-1, 0}}};
        break;
    case 2: {
        const QPointF centre(61.5, 62.5);
        auto corner = [&](int k) {
            // Even corners lie on the outer radius and odd corners on the inner radius, 36 degrees
            // apart starting straight up; corner(10) lands on corner(0) again, which closes the
            // ten edges.
            const double radius = k % 2 == 0 ? 60.5 : 0.55 * 60.5;
            return centre + QPointF(std::cos(-M_PI / 2 + k * M_PI / 5), std::sin(-M_PI / 2 + k * M_PI / 5)) * radius;
        };
        for (int k = 0; k < 10; ++k)
            spots.push_back(across(corner(k), corner(k + 1), centre));
        break;
    }
    case 3: {
        const QPointF apex(61, 8), left(9, 107), right(113, 107), centre(61, 74);
        spots = {across(apex, left, centre), across(left, right, centre), across(right, apex, centre)};
        break;
    }
    }
    return spots;
}

// Across the edge, from the black outside inwards: a dark grey glow fading to black within a
// few pixels, then the light grey rim, brightest on its outside.
TEST_F(FigurePictureTest, LightGreyRimWithDarkGlowRunsAlongTheEdge)
{
    for (FigureCode code = 0; code < figureCodeCount; ++code)
        for (const EdgeSpot& spot : edgeSpotsOf(shapeOf(code))) {
            const QImage& picture = normal[code];
            auto at = [&](double outside) { return sampleAt(picture, spot.point + spot.outwards * outside); };
            auto darkest = [](Rgb c) { return std::min({c.red, c.green, c.blue}); };
            // The search starts 6 pixels outside and moves inwards in eighth-pixel steps until the
            // darkest channel exceeds 150, which marks the rim, or until it reaches -3 pixels.
            double edge = 6.0;
            while (edge > -3.0 && darkest(at(edge)) <= 150)
                edge -= 0.125;
            SCOPED_TRACE(nameOf(code) + ", edge near " + std::to_string(spot.point.x()) + ", "
                         + std::to_string(spot.point.y()) + " found " + std::to_string(edge) + " out");
            // An ASSERT returns from the whole test, so the first misplaced edge stops the checks
            // of all later spots and codes.
            ASSERT_GT(edge, -2.0);
            ASSERT_LT(edge, 2.0);

            // Takes the sample with the highest darkest channel, from the found edge to 1.25
            // pixels inwards, as the rim colour.
            Rgb rim = at(edge);
            for (double inside = 0.0; inside <= 1.25; inside += 0.125)
                if (darkest(at(edge - inside)) > darkest(rim))
                    rim = at(edge - inside);
            EXPECT_TRUE(isGrey(rim)) << describe(rim);
            EXPECT_GE(rim.green, 200) << describe(rim);
            EXPECT_LE(rim.green, 235) << describe(rim);

            // One pixel outside the edge the glow must be a dark grey, and two pixels outside it
            // must be darker still.
            const Rgb glow = at(edge + 1.0);
            EXPECT_TRUE(isGrey(glow)) << describe(glow);
            EXPECT_GE(glow.green, 30) << describe(glow);
            EXPECT_LE(glow.green, 110) << describe(glow);
            EXPECT_LT(at(edge + 2.0).green, glow.green);
            const QPointF beyondGlow = spot.point + spot.outwards * (edge + 4.5);
            // sampleAt clamps points to the picture, so a point past its border would read the
            // edge pixels; the fade to black is checked only where the point lies inside.
            if (QRectF(picture.rect()).contains(beyondGlow)) {
                EXPECT_LE(at(edge + 4.5).green, 2);
            }
        }

    // The rim is lightest on its outside: on the square's top edge its outer row outshines its inner.
    const QImage& square = normal[figureCode(squareShape, 0)];
    // On the square's top side, the outer row 5 must be brighter than row 6 by more than 8 in
    // green.
    EXPECT_GT(rgbAt(square, 60, 5).green, rgbAt(square, 60, 6).green + 8);
}

TEST_F(FigurePictureTest, DoubleDensityPictureMatchesTheNormalOneAtHalfResolution)
{
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        SCOPED_TRACE(nameOf(code));
        // halved averages 2 x 2 blocks with rounding. The mean must stay under one step, while
        // single pixels on antialiased edges may differ by up to 32.
        const Difference difference = differenceOf(halved(doubled[code]), normal[code]);
        EXPECT_LT(difference.mean, 1.0);
        EXPECT_LE(difference.largest, 32);
    }
}

// The committed pictures are what the painter draws; redraw them with the figures tool when the
// painter changes. Qt's raster engine picks its blending routines by processor, which may round
// an antialiased pixel differently by a step or two, hence the small tolerance.
TEST_F(FigurePictureTest, CommittedPicturesAreWhatThePainterDraws)
{
    // The folder is the one named by the BRINDOVA_FIGURE_FOLDER macro.
    const QDir folder(QStringLiteral(BRINDOVA_FIGURE_FOLDER));
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        const QString stem = QStringLiteral("figure-%1").arg(code, 2, 10, QLatin1Char('0'));
        // Each pair holds a file suffix and a pointer to the matching painted image, so the normal
        // and double-density files are checked in the same loop body.
        for (auto [suffix, painted] : {std::pair{QStringLiteral(".png"), &normal[code]},
                                       std::pair{QStringLiteral("@2x.png"), &doubled[code]}}) {
            SCOPED_TRACE((stem + suffix).toStdString());
            const QImage committed(folder.filePath(stem + suffix));
            // A missing or unreadable file gives a null image, and the test stops there.
            ASSERT_FALSE(committed.isNull());
            ASSERT_EQ(committed.size(), painted->size());
            EXPECT_LE(differenceOf(committed, *painted).largest, 2);
        }
    }
}

} // namespace
} // namespace brindova::test
