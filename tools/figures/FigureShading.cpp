#include "tools/figures/FigureShading.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace brindova {

namespace {

// Where the tones sit on the square: pale at pixel (12, 12), full at (60, 60), dark at (106, 106).
// Pixel centres lie half a unit inside their pixel.
constexpr QPointF paleSpot{12.5, 12.5};
constexpr QPointF fullSpot{60.5, 60.5};
constexpr QPointF darkSpot{106.5, 106.5};

// The fall of the light: 70 % of it runs top to bottom, 30 % left to right.
constexpr QPointF lightFall{0.3, 0.7};

constexpr double dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }

// Position of a point along the shading, 0 at the pale spot and 1 at the dark spot.
constexpr double shadingPosition(QPointF point)
{
    return dot(point - paleSpot, lightFall) / dot(darkSpot - paleSpot, lightFall);
}

// Between the pale and the full tone, upper right of the middle, the fill is a quarter pale and
// three quarters full; lower left of the middle it is still full tone with some dark, and the
// pale light reflected from the left keeps it from going flat.
constexpr double upperRightPosition = shadingPosition({100.5, 10.5});
constexpr double lowerLeftPosition = shadingPosition({10.5, 100.5});

struct Mix {
    double pale;
    double full;
    double dark;
};
constexpr Mix upperRightMix{0.25, 0.75, 0.0};
constexpr Mix lowerLeftMix{0.12, 0.43, 0.45};

constexpr int knotCount = 5;
using Knots = std::array<double, knotCount>;

// A smooth curve through the knots that never overshoots them (monotone cubic Hermite
// interpolation after Fritsch and Butland), so the shading has no bands and no stray tones.
double smoothThrough(const Knots& at, const Knots& value, double t)
{
    std::array<double, knotCount - 1> slope{};
    for (int k = 0; k + 1 < knotCount; ++k)
        slope[k] = (value[k + 1] - value[k]) / (at[k + 1] - at[k]);

    Knots tangent{};
    tangent.front() = slope.front();
    tangent.back() = slope.back();
    for (int k = 1; k + 1 < knotCount; ++k) {
        if (slope[k - 1] * slope[k] <= 0.0)
            continue;
        const double before = at[k] - at[k - 1];
        const double after = at[k + 1] - at[k];
        tangent[k] = 3.0 * (before + after)
            / ((2.0 * after + before) / slope[k - 1] + (after + 2.0 * before) / slope[k]);
    }

    int k = 0;
    while (k + 2 < knotCount && t > at[k + 1])
        ++k;
    const double width = at[k + 1] - at[k];
    const double s = (t - at[k]) / width;
    const double s2 = s * s;
    const double s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * value[k] + (s3 - 2 * s2 + s) * width * tangent[k]
        + (-2 * s3 + 3 * s2) * value[k + 1] + (s3 - s2) * width * tangent[k + 1];
}

double mixed(const Mix& mix, double pale, double full, double dark)
{
    return mix.pale * pale + mix.full * full + mix.dark * dark;
}

} // namespace

FigureTones tonesOf(int color)
{
    switch (color) {
    case 0: return {QColor(128, 179, 224), QColor(0, 95, 185), QColor(1, 31, 59)};
    case 1: return {QColor(129, 224, 143), QColor(0, 185, 30), QColor(0, 58, 8)};
    case 2: return {QColor(227, 129, 128), QColor(192, 0, 0), QColor(61, 1, 1)};
    case 3: return {QColor(255, 251, 128), QColor(246, 236, 0), QColor(79, 77, 2)};
    }
    throw std::out_of_range("figure colour " + std::to_string(color));
}

QLinearGradient shadingOf(int color)
{
    const FigureTones tones = tonesOf(color);
    const Knots at{0.0, upperRightPosition, shadingPosition(fullSpot), lowerLeftPosition, 1.0};

    auto knotsOf = [](int pale, int full, int dark) {
        return Knots{double(pale), mixed(upperRightMix, pale, full, dark), double(full),
                     mixed(lowerLeftMix, pale, full, dark), double(dark)};
    };
    const Knots red = knotsOf(tones.pale.red(), tones.full.red(), tones.dark.red());
    const Knots green = knotsOf(tones.pale.green(), tones.full.green(), tones.dark.green());
    const Knots blue = knotsOf(tones.pale.blue(), tones.full.blue(), tones.dark.blue());

    // The gradient runs along the fall of the light, from the pale spot to where the dark
    // spot's line of equal light crosses it.
    const QPointF end = paleSpot + lightFall * (dot(darkSpot - paleSpot, lightFall) / dot(lightFall, lightFall));
    QLinearGradient gradient(paleSpot, end);

    // Qt blends linearly between stops; this many samples of the curve leave no visible facets.
    constexpr int stopCount = 64;
    for (int i = 0; i <= stopCount; ++i) {
        const double t = double(i) / stopCount;
        auto channel = [t, &at](const Knots& values) {
            return std::clamp(int(std::lround(smoothThrough(at, values, t))), 0, 255);
        };
        gradient.setColorAt(t, QColor(channel(red), channel(green), channel(blue)));
    }
    return gradient;
}

} // namespace brindova
