#pragma once

#include "core/FigureCode.h"

#include <QImage>

namespace brindova {

// The side of a figure picture in logical pixels.
inline constexpr int figurePictureSize = 120;

// Draws the full-brightness picture of a figure: the shaded fill, the light grey rim along its
// edge and the dark grey glow around it, on black. `scale` 1 gives the 120 x 120 picture, 2 the
// same picture drawn at 240 x 240 for screens of double density. The result is opaque RGB and
// depends on nothing but its arguments and the Qt version.
QImage paintFigure(FigureCode code, int scale);

} // namespace brindova
