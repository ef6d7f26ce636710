#pragma once

#include <QPainterPath>

namespace brindova {

// The outer edge of a figure's rim, in the coordinates of the 120 x 120 picture (pixel (x, y)
// covers the unit square from (x, y) to (x + 1, y + 1)). Shape 0 circle, 1 square, 2 star with
// one point straight up, 3 triangle with its apex up.
QPainterPath outlineOf(int shape);

} // namespace brindova
