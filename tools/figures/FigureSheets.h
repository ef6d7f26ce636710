#pragma once

#include <QImage>

#include <array>

namespace brindova {

// The full-brightness pictures of the sixteen figures at 120 x 120, indexed by figure code.
using FigurePictures = std::array<QImage, 16>;

// All sixteen pictures at full size, laid out as the answer grid lays them out: one colour per
// column (blue, green, red, yellow), one shape per row (circle, square, star, triangle).
QImage contactSheet(const FigurePictures& pictures);

// The answer grid as the player sees it: the pictures scaled down to 36 x 36 on the black
// 302 x 232 panel, at their places in it.
QImage answerGridPreview(const FigurePictures& pictures);

} // namespace brindova
