/*
 * Builds the outline path of each of the four figure shapes in picture coordinates; outlineOf
 * picks one by shape number and throws for any other number.
 */
#include "tools/figures/FigureOutline.h"

#include <QPointF>
#include <QPolygonF>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace brindova {

namespace {

QPainterPath circle()
{
    QPainterPath path;
    // Centre (61, 60) and radius 56, so the circle spans x 5 to 117 and y 4 to 116.
    path.addEllipse(QPointF(61.0, 60.0), 56.0, 56.0);
    return path;
}

QPainterPath square()
{
    QPainterPath path;
    path.addRect(8.0, 5.0, 105.0, 105.0);
    return path;
}

QPainterPath triangle()
{
    QPainterPath path;
    path.addPolygon(QPolygonF({QPointF(61.0, 8.0), QPointF(9.0, 107.0), QPointF(113.0, 107.0)}));
    path.closeSubpath();
    return path;
}

// Five points, one straight up, the inner corners at 0.55 of the outer radius. Each point is cut
// back along its two edges and joined by a curve through the sharp tip, which rounds it off.
QPainterPath star()
{
    const QPointF centre(61.5, 62.5);
    constexpr double outerRadius = 60.5;
    constexpr double innerRadius = 0.55 * outerRadius;
    constexpr double tipCut = 2.5;

    auto corner = [&](int k) {
        // Corner k lies k × 36° clockwise from straight up, since y grows downwards; even k are
        // the outer points and odd k the inner corners.
        const double angle = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        const double radius = k % 2 == 0 ? outerRadius : innerRadius;
        return centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
    };
    auto towards = [](QPointF from, QPointF to, double distance) {
        const QPointF step = to - from;
        return from + step * (distance / std::hypot(step.x(), step.y()));
    };

    QPainterPath path;
    for (int k = 0; k < 10; k += 2) {
        const QPointF tip = corner(k);
        // k + 9 wraps round to the inner corner before the tip: for k = 0, corner 9 sits at −90° +
        // 324° = 234°, the same place as corner −1.
        const QPointF before = corner(k + 9);
        const QPointF after = corner(k + 1);
        const QPointF entry = towards(tip, before, tipCut);
        if (k == 0)
            path.moveTo(entry);
        else
            path.lineTo(entry);
        // The curve starts 2.5 units short of the tip on the incoming edge, bends towards the tip,
        // and ends 2.5 units along the outgoing edge.
        path.quadTo(tip, towards(tip, after, tipCut));
        path.lineTo(after);
    }
    path.closeSubpath();
    return path;
}

} // namespace

QPainterPath outlineOf(int shape)
{
    switch (shape) {
    case 0: return circle();
    case 1: return square();
    case 2: return star();
    case 3: return triangle();
    }
    throw std::out_of_range("figure shape " + std::to_string(shape));
}

} // namespace brindova
