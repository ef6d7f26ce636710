#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>
#include <string>

namespace brindova::test {

// A screenshot of a widget, read in the widget's logical pixels at any device pixel ratio.
class ScreenPixels {
public:
    explicit ScreenPixels(QWidget& widget);

    // The colour of the logical pixel `point` (its top-left device pixel).
    QColor at(QPoint point) const;
    // Whether some device pixel within the logical rectangle has exactly `color`.
    bool contains(const QRect& area, QColor color) const;
    // The device pixels of a logical rectangle.
    QImage area(const QRect& logical) const;
    // Whether every device pixel outside the logical rectangles is black.
    bool blackOutside(std::initializer_list<QRect> areas) const;
    // The colour number (0 blue, 1 green, 2 red, 3 yellow) that a figure's fill shows, if any.
    static std::optional<int> figureColor(QColor color);

    void saveAs(const std::string& name) const;

private:
    QImage m_image;
    qreal m_ratio;
};

} // namespace brindova::test
