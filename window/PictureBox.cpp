/*
 * Shows one pixmap unscaled from the widget's top-left corner; setting a new picture schedules a
 * repaint.
 */
#include "window/PictureBox.h"

#include <QPainter>

namespace brindova {

PictureBox::PictureBox(const QRect& geometry, QWidget* parent) : QWidget(parent)
{
    setGeometry(geometry);
}

void PictureBox::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace brindova
