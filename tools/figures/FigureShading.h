#pragma once

#include <QColor>
#include <QLinearGradient>

namespace brindova {

// The three tones of one figure colour: pale where the light falls (upper left), full in the
// middle, dark in the shadow (lower right).
struct FigureTones {
    QColor pale;
    QColor full;
    QColor dark;
};

// The tones of colour 0 blue, 1 green, 2 red, 3 yellow.
FigureTones tonesOf(int color);

// The fill of every figure of one colour, in the coordinates of the 120 x 120 picture. It is lit
// from the upper left and falls off mainly from top to bottom, so the upper right stays lighter
// than the lower left. It belongs to the picture, not to the shape: a star and a square of one
// colour are shaded alike where they overlap.
QLinearGradient shadingOf(int color);

} // namespace brindova
