/*
 * Paints a rectangle or circle with a one-pixel outline, and lets mouse events through to the
 * widgets beneath.
 */
#include "ShapeWidget.h"

#include <QPainter>

#include <algorithm>

namespace brindova {

ShapeWidget::ShapeWidget(Kind kind, QColor fill, QColor outline, const QRect& geometry, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_fill(fill), m_outline(outline)
{
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_kind == Kind::Rectangle) {
        // Two fills rather than a stroked rectangle keep the outline crisp at any pixel ratio.
        painter.fillRect(rect(), m_outline);
        painter.fillRect(rect().adjusted(1, 1, -1, -1), m_fill);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_outline, 1.0));
    painter.setBrush(m_fill);
    // For a 30 × 20 box: the diameter is 19 and the corner is at (5.5, 0.5). The half pixel puts
    // the 1-px pen on pixel centres.
    const qreal diameter = std::min(width(), height()) - 1;
    const QRectF circle((width() - 1 - diameter) / 2.0 + 0.5, (height() - 1 - diameter) / 2.0 + 0.5, diameter, diameter);
    painter.drawEllipse(circle);
}

} // namespace brindova
