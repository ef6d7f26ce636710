/*
 * Describes the icon once as fixed shapes and colours and renders it two ways: as SVG text with
 * the coordinates and colours filled in, and as a QPainter drawing on a transparent image. Both
 * use the same 128-unit canvas, the same star and triangle corner lists and the same colour
 * constants, so the two renderings match.
 */
#include "tools/icon/AppIcon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <vector>

namespace brindova {

namespace {

constexpr double canvas = 128;

struct Point {
    double x;
    double y;
};

const QColor background(0x10, 0x10, 0x18);
const QColor blue(0x28, 0x5a, 0xff);
const QColor green(0x28, 0xc8, 0x46);
const QColor red(0xeb, 0x2d, 0x2d);
const QColor yellow(0xfa, 0xd7, 0x1e);

// Ten corners that alternate between outer tip and inner corner, starting at the top point (40,
// 68).
const std::vector<Point> star{{40, 68},   {45.3, 82.7}, {61, 83.1}, {48.6, 92.8}, {53.1, 108},
                              {40, 99},   {26.9, 108},  {31.4, 92.8}, {19, 83.1}, {34.7, 82.7}};
const std::vector<Point> triangle{{88, 68}, {108, 106}, {68, 106}};

QString number(double value)
{
    // Six significant digits keep each corner value as written; for example, 45.3 stays 45.3.
    return QString::number(value, 'g', 6);
}

QString points(const std::vector<Point>& corners)
{
    QStringList pairs;
    for (const Point& corner : corners)
        pairs.push_back(number(corner.x) + QLatin1Char(',') + number(corner.y));
    return pairs.join(QLatin1Char(' '));
}

QString hex(const QColor& colour)
{
    // HexRgb gives #rrggbb, with no alpha part.
    return colour.name(QColor::HexRgb);
}

QPolygonF polygon(const std::vector<Point>& corners)
{
    QPolygonF shape;
    for (const Point& corner : corners)
        shape << QPointF(corner.x, corner.y);
    return shape;
}

} // namespace

QString appIconSvg()
{
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n"
               "  <rect x=\"4\" y=\"4\" width=\"120\" height=\"120\" rx=\"20\" fill=\"%1\"/>\n"
               "  <circle cx=\"40\" cy=\"40\" r=\"20\" fill=\"%2\"/>\n"
               "  <rect x=\"70\" y=\"22\" width=\"36\" height=\"36\" fill=\"%3\"/>\n"
               "  <polygon points=\"%4\" fill=\"%5\"/>\n"
               "  <polygon points=\"%6\" fill=\"%7\"/>\n"
               "</svg>\n")
        .arg(hex(background), hex(blue), hex(green), points(star), hex(red), points(triangle), hex(yellow));
}

QImage appIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales the 128-unit canvas to the requested pixel size; at size 64, for example, everything
    // is drawn at half scale.
    painter.scale(size / canvas, size / canvas);
    // With no pen the shapes get no outline, just as the SVG shapes carry only a fill.
    painter.setPen(Qt::NoPen);

    QPainterPath square;
    // Corner radius 20, the same value as rx in the SVG.
    square.addRoundedRect(QRectF(4, 4, 120, 120), 20, 20);
    painter.fillPath(square, background);
    painter.setBrush(blue);
    painter.drawEllipse(QPointF(40, 40), 20, 20);
    painter.fillRect(QRectF(70, 22, 36, 36), green);
    painter.setBrush(red);
    painter.drawPolygon(polygon(star));
    painter.setBrush(yellow);
    painter.drawPolygon(polygon(triangle));
    return image;
}

} // namespace brindova
