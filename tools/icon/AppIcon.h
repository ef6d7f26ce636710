#pragma once

#include <QImage>
#include <QString>

namespace brindova {

// The game's icon: one figure of each shape and colour on a dark rounded square, on a canvas of
// 128 × 128 units. The same drawing is written as the scalable SVG and painted at every pixel
// size the desktop asks for, so they cannot differ.
QString appIconSvg();
QImage appIconImage(int size);

} // namespace brindova
