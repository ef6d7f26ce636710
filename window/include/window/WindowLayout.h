#pragma once

#include "core/FigureCode.h"

#include <QRect>
#include <QSize>

#include <array>
#include <string_view>

namespace brindova {

// The window's layout in one table: where each control sits in its container, in logical pixels
// of the window at its own size, and the pixel size of its text. The window lays itself out from
// it at any scale; nothing else holds these numbers.
namespace WindowLayout {

// The client area.
inline constexpr QSize clientArea(741, 597);

enum class Typeface { none, arial, msSansSerif, dialog };

struct Place {
    std::string_view name;      // the control's object name
    std::string_view container; // "Form1", or the panel it lies in
    QRect geometry;
    Typeface typeface = Typeface::none;
    int fontPixels = 0;         // a point at 96 dots per inch is 4/3 px: 13.5 pt is 18 px
    bool bold = false;
};

// Every single control; the figure boxes and the answer images follow from figureBox() and
// answerImage().
inline constexpr std::array<Place, 13> places{{
    {"Frame3", "Form1", QRect(-21, 0, 764, 617)}, // reaches 21 px past the window's left edge
    {"Command1", "Form1", QRect(14, 238, 715, 71), Typeface::dialog, 11},
    {"Frame2", "Form1", QRect(602, 588, 463, 428)},
    {"Frame1", "Form1", QRect(14, 336, 302, 232)},
    {"MediaPlayer1", "Form1", QRect(0, 0, 743, 575)},
    {"Label2", "Form1", QRect(609, 448, 71, 29), Typeface::msSansSerif, 18, true},
    {"Shape2", "Form1", QRect(616, 434, 57, 50)},
    {"trueans", "Form1", QRect(588, 518, 120, 36), Typeface::msSansSerif, 32, true},
    {"Shape1", "Form1", QRect(588, 511, 120, 50)},
    {"Label3", "Form1", QRect(175, 203, 421, 169), Typeface::arial, 160},
    {"Label1", "Form1", QRect(14, 252, 624, 71), Typeface::arial, 24, true},
    {"Text1", "Frame3", QRect(84, 252, 603, 37), Typeface::arial, 24, true},
    {"Label4", "Frame3", QRect(658, 574, 85, 22), Typeface::msSansSerif, 13, true},
}};

// The place of a control of `places` by name; throws std::out_of_range for another name.
const Place& place(std::string_view name);

// figure(slot), in the window: consecutive boxes overlap by one pixel column.
constexpr QRect figureBox(int slot)
{
    return {14 + 119 * slot, 105, 120, 120};
}

// Image1(code), in the answer grid Frame1: each column holds one colour, each row one shape.
constexpr QRect answerImage(FigureCode code)
{
    return {35 + 63 * colorOf(code), 28 + 49 * shapeOf(code), 36, 36};
}

// A rectangle of the layout at `scale`: its corner and its size each scaled and rounded, so that
// controls of one size (the figure boxes, the answer images) keep one size.
QRect scaled(const QRect& geometry, qreal scale);
// A length of the layout at `scale`, at least 1.
int scaled(int length, qreal scale);

} // namespace WindowLayout
} // namespace brindova
