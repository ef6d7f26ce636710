#pragma once

#include <QWidget>

namespace brindova {

// A filled rectangle or circle with a one-pixel outline, drawn on its container. A circle takes
// the diameter of the smaller side of its box and sits in the box's middle. Clicks pass through.
class ShapeWidget : public QWidget {
public:
    enum class Kind { Rectangle, Circle };

    ShapeWidget(Kind kind, QColor fill, QColor outline, const QRect& geometry, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QColor m_fill;
    QColor m_outline;
};

} // namespace brindova
