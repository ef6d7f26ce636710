/*
 * Draws placeholder figure pictures, each a coloured square on a black margin: 120 logical px for
 * animation frames and 36 for answer images. Arguments out of range throw std::out_of_range.
 */
#include "window/PlaceholderFigurePictures.h"

#include <QPainter>

#include <array>
#include <stdexcept>
#include <string>

namespace brindova {

namespace {

QColor fullTone(FigureCode code)
{
    static const std::array<QColor, colorCount> tones{
        QColor(0, 95, 185), QColor(0, 185, 30), QColor(192, 0, 0), QColor(246, 236, 0)};
    return tones.at(static_cast<std::size_t>(colorOf(code)));
}

QPixmap square(int logicalSize, QColor color, qreal devicePixelRatio)
{
    // Any ratio above 1 is drawn at 2, so a 1.5 screen gets a 240-px pixmap for 120 logical px.
    const int ratio = devicePixelRatio > 1.0 ? 2 : 1;
    QPixmap pixmap(logicalSize * ratio, logicalSize * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    // The painter works in logical pixels, so 120 gives a margin of 8 and a 104-px square, and 36
    // gives 2 and a 32-px square.
    const int margin = logicalSize / 15;
    painter.fillRect(QRect(margin, margin, logicalSize - 2 * margin, logicalSize - 2 * margin), color);
    return pixmap;
}

} // namespace

QPixmap PlaceholderFigurePictures::frame(int pictureArray, int element, qreal devicePixelRatio) const
{
    if (pictureArray < 1 || pictureArray > figureCodeCount || element < 0 || element >= frameCount)
        throw std::out_of_range("no picture Picture" + std::to_string(pictureArray) + "(" + std::to_string(element) + ")");
    // Picture arrays are numbered from 1, so array 1 is figure code 0.
    const QColor tone = fullTone(pictureArray - 1);
    // Integer division rounds each channel down: element 0 is black, and element frameCount - 1 is
    // the full tone.
    const auto dim = [element](int channel) { return channel * element / (frameCount - 1); };
    return square(120, QColor(dim(tone.red()), dim(tone.green()), dim(tone.blue())), devicePixelRatio);
}

QPixmap PlaceholderFigurePictures::answerImage(FigureCode code, qreal devicePixelRatio) const
{
    if (code < 0 || code >= figureCodeCount)
        throw std::out_of_range("no answer image for code " + std::to_string(code));
    return square(36, fullTone(code), devicePixelRatio);
}

} // namespace brindova
