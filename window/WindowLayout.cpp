#include "window/WindowLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace brindova::WindowLayout {

const Place& place(std::string_view name)
{
    const auto found = std::find_if(places.begin(), places.end(), [name](const Place& entry) { return entry.name == name; });
    if (found == places.end())
        throw std::out_of_range("the layout has no control " + std::string(name));
    return *found;
}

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
    return std::max(1, scaledEdge(length, scale));
}

} // namespace brindova::WindowLayout
