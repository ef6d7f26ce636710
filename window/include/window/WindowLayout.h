#pragma once

#include "layout/WindowLayout.h"

#include <QColor>
#include <QRect>
#include <QSize>

#include <string_view>

namespace brindova {

// The window's layout as Qt takes it: the one table of layout/WindowLayout.h, which the page
// reads too, turned into Qt's rectangles, sizes and colours at the desktop window's edge.
namespace WindowLayout {

using layout::Place;
using layout::Typeface;
using layout::places;

constexpr QRect toQRect(const layout::Rect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

inline QColor toQColor(const layout::Color& color)
{
    return color.isNone() ? QColor() : QColor(color.red, color.green, color.blue);
}

// The client area.
inline constexpr QSize clientArea(layout::clientArea.width, layout::clientArea.height);

// The place of a control of `places` by name; throws std::out_of_range for another name.
inline const Place& place(std::string_view name)
{
    return layout::place(name);
}

inline QRect geometryOf(std::string_view name)
{
    return toQRect(layout::place(name).geometry);
}

constexpr QRect figureBox(int slot)
{
    return toQRect(layout::figureBox(slot));
}

constexpr QRect answerImage(FigureCode code)
{
    return toQRect(layout::answerImage(code));
}

// A rectangle of the layout at `scale`: its corner and its size each scaled and rounded, so that
// controls of one size (the figure boxes, the answer images) keep one size.
QRect scaled(const QRect& geometry, qreal scale);
inline QRect scaled(const layout::Rect& geometry, qreal scale)
{
    return scaled(toQRect(geometry), scale);
}
// A length of the layout at `scale`, at least 1.
int scaled(int length, qreal scale);

} // namespace WindowLayout
} // namespace brindova
