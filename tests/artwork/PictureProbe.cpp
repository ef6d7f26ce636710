/*
 * Pixel probes shared by the artwork tests: they read a pixel, sample between pixels, measure the
 * colour distance, find the bounds of the bright pixels, halve a picture, and sum up how two
 * pictures differ. Colours are handled as plain integer triples, and alpha is ignored throughout.
 */
#include "PictureProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace brindova::test {

Rgb rgbAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

Rgb sampleAt(const QImage& image, QPointF point)
{
    // The half-pixel shift puts pixel centres on whole numbers, and clamping makes points off the
    // picture read its edge pixels.
    const double x = std::clamp(point.x() - 0.5, 0.0, image.width() - 1.0);
    const double y = std::clamp(point.y() - 0.5, 0.0, image.height() - 1.0);
    // Capping left and top keeps the neighbour at left + 1 inside the image. At the last column,
    // left is width - 2 and across is 1, so that column is read alone. The image must be at least
    // 2 pixels on each side. For example, x = 10.75 gives 10.25, so left is 10 and across is 0.25.
    const int left = std::min(int(x), image.width() - 2);
    const int top = std::min(int(y), image.height() - 2);
    const double across = x - left;
    const double down = y - top;
    auto blend = [&](auto channel) {
        const double upper = (1 - across) * channel(rgbAt(image, left, top)) + across * channel(rgbAt(image, left + 1, top));
        const double lower = (1 - across) * channel(rgbAt(image, left, top + 1)) + across * channel(rgbAt(image, left + 1, top + 1));
        return int(std::lround((1 - down) * upper + down * lower));
    };
    return {blend([](Rgb c) { return c.red; }), blend([](Rgb c) { return c.green; }),
            blend([](Rgb c) { return c.blue; })};
}

int channelDistance(Rgb a, Rgb b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

std::string describe(Rgb colour)
{
    return "(" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", "
        + std::to_string(colour.blue) + ")";
}

QRect brightBounds(const QImage& image, int threshold)
{
    // Starts as a null rectangle; each union with a one-pixel rectangle grows it, and it stays
    // null if no pixel passes the threshold.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgb c = rgbAt(image, x, y);
            if (std::min({c.red, c.green, c.blue}) > threshold)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

QImage halved(const QImage& image)
{
    // With an odd width or height, the last column or row is dropped.
    QImage half(image.width() / 2, image.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x) {
            int red = 0, green = 0, blue = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgb c = rgbAt(image, 2 * x + dx, 2 * y + dy);
                    red += c.red;
                    green += c.green;
                    blue += c.blue;
                }
            // Adding 2 before dividing by 4 rounds to the nearest value: a sum of 6 gives 2, and a
            // sum of 5 gives 1.
            half.setPixel(x, y, qRgb((red + 2) / 4, (green + 2) / 4, (blue + 2) / 4));
        }
    return half;
}

Difference differenceOf(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        throw std::invalid_argument("pictures of different sizes");
    Difference difference{0, 0.0};
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Rgb p = rgbAt(a, x, y);
            const Rgb q = rgbAt(b, x, y);
            difference.largest = std::max(difference.largest, channelDistance(p, q));
            sum += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue);
        }
    // The mean is taken over every channel of every pixel, so the sum is divided by three times
    // the pixel count.
    difference.mean = double(sum) / (3.0 * a.width() * a.height());
    return difference;
}

} // namespace brindova::test
