/*
 * Draws the keyboard ring as four filled bars sized from the ringed image: surround sets the
 * frame's place and bar thickness, follow repeats that after a relayout, and paintEvent fills only
 * the border.
 */
#include "FocusFrame.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brindova {

FocusFrame::FocusFrame(QWidget* panel) : QWidget(panel)
{
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    lower();
}

void FocusFrame::surround(const QWidget& image)
{
    m_image = &image;
    const qreal scale = static_cast<qreal>(image.width()) / imageSide;
    m_thickness = std::max(1, static_cast<int>(std::lround(thickness * scale)));
    // The margin is the gap plus the thickness, so the ring's inner edge stays a gap clear of the
    // image; each part is rounded at the image's scale and kept at 1 px or more.
    const int margin = std::max(1, static_cast<int>(std::lround(gap * scale))) + m_thickness;
    setGeometry(image.geometry().adjusted(-margin, -margin, margin, margin));
}

void FocusFrame::follow()
{
    // m_image is a QPointer, so once the image is destroyed it reads null and the frame keeps its
    // last place.
    if (m_image)
        surround(*m_image);
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor white(layout::focusFrameColor.red, layout::focusFrameColor.green, layout::focusFrameColor.blue);
    const int width = this->width();
    const int height = this->height();
    painter.fillRect(0, 0, width, m_thickness, white);
    painter.fillRect(0, height - m_thickness, width, m_thickness, white);
    // The side bars span only between the top and bottom bars, so the corners are filled once.
    painter.fillRect(0, m_thickness, m_thickness, height - 2 * m_thickness, white);
    painter.fillRect(width - m_thickness, m_thickness, m_thickness, height - 2 * m_thickness, white);
}

} // namespace brindova
