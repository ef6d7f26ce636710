/*
 * Scales design geometry by a factor, rounding each value to the nearest pixel.
 */
#include "window/WindowLayout.h"

#include <algorithm>
#include <cmath>

namespace brindova::WindowLayout {

namespace {

int scaledEdge(int edge, qreal scale)
{
    return static_cast<int>(std::lround(edge * scale));
}

} // namespace

QRect scaled(const QRect& geometry, qreal scale)
{
    return {scaledEdge(geometry.x(), scale), scaledEdge(geometry.y(), scale), scaled(geometry.width(), scale),
            scaled(geometry.height(), scale)};
}

int scaled(int length, qreal scale)
{
    // Lengths never fall below 1 px: 1 at scale 0.25 rounds to 0 and is raised to 1.
    return std::max(1, scaledEdge(length, scale));
}

} // namespace brindova::WindowLayout
