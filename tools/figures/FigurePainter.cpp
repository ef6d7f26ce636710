#include "tools/figures/FigurePainter.h"

#include "tools/figures/FigureOutline.h"
#include "tools/figures/FigureShading.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <stdexcept>
#include <string>

namespace brindova {

namespace {

constexpr double rimWidth = 2.0;
constexpr double glowWidth = 3.0;
// Rim and glow are laid down as nested bands this wide; antialiasing blends neighbouring bands,
// so the tones run smoothly even at double density.
constexpr double bandWidth = 0.25;

QColor grey(double level)
{
    const int value = int(std::lround(level));
    return QColor(value, value, value);
}

// Light grey, brightest on the outer edge where the light catches it.
QColor rimColor(double depth)
{
    constexpr double outer = 228.0;
    constexpr double inner = 200.0;
    return grey(outer + (inner - outer) * depth / rimWidth);
}

// Dark grey that dies out smoothly into the black background.
QColor glowColor(double distance)
{
    constexpr double brightest = 96.0;
    return grey(brightest * std::pow(1.0 - distance / glowWidth, 1.5));
}

QPainterPath band(const QPainterPath& outline, double halfWidth)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2.0 * halfWidth);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(outline);
}

// The outline pushed outwards by `distance`, corners rounded as a growing shape's are.
QPainterPath grown(const QPainterPath& outline, double distance)
{
    return outline.united(band(outline, distance)).simplified();
}

// The outline pulled inwards by `distance`.
QPainterPath shrunk(const QPainterPath& outline, double distance)
{
    return outline.subtracted(band(outline, distance)).simplified();
}

void paintGlow(QPainter& painter, const QPainterPath& outline)
{
    for (double distance = glowWidth; distance > 0.0; distance -= bandWidth)
        painter.fillPath(grown(outline, distance), glowColor(distance - bandWidth / 2));
}

void paintRim(QPainter& painter, const QPainterPath& outline)
{
    painter.fillPath(outline, rimColor(bandWidth / 2));
    for (double depth = bandWidth; depth < rimWidth; depth += bandWidth)
        painter.fillPath(shrunk(outline, depth), rimColor(depth + bandWidth / 2));
}

} // namespace

QImage paintFigure(FigureCode code, int scale)
{
    if (code < 0 || code >= figureCodeCount)
        throw std::out_of_range("figure code " + std::to_string(code));
    if (scale < 1)
        throw std::out_of_range("picture scale " + std::to_string(scale));

    QImage picture(figurePictureSize * scale, figurePictureSize * scale, QImage::Format_RGB32);
    picture.fill(Qt::black);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);

    const QPainterPath outline = outlineOf(shapeOf(code));
    paintGlow(painter, outline);
    paintRim(painter, outline);
    painter.fillPath(shrunk(outline, rimWidth), shadingOf(colorOf(code)));
    painter.end();
    return picture;
}

} // namespace brindova
