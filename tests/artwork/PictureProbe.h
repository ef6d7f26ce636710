#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <string>

namespace brindova::test {

struct Rgb {
    int red;
    int green;
    int blue;
};

Rgb rgbAt(const QImage& image, int x, int y);

// The colour at a point of the picture, blended from the four nearest pixels (pixel (x, y) has
// its centre at (x + 0.5, y + 0.5)).
Rgb sampleAt(const QImage& image, QPointF point);

// The largest difference of one channel.
int channelDistance(Rgb a, Rgb b);

std::string describe(Rgb colour);

// The smallest rectangle holding every pixel whose three channels all exceed `threshold`.
QRect brightBounds(const QImage& image, int threshold);

// The picture at half its width and height, each pixel the mean of a 2 x 2 block.
QImage halved(const QImage& image);

// The largest and the mean difference of one channel over two pictures of one size.
struct Difference {
    int largest;
    double mean;
};
Difference differenceOf(const QImage& a, const QImage& b);

} // namespace brindova::test
