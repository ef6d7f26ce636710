#include "window/ImageWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace brindova {

ImageWidget::ImageWidget(const QPixmap& picture, const QRect& geometry, QWidget* parent)
    : QWidget(parent), m_picture(picture)
{
    setGeometry(geometry);
}

void ImageWidget::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void ImageWidget::click()
{
    emit clicked();
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}

void ImageWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

// A quick second click on the same image is an answer like the first: the second press of a
// double click arrives as a double-click event and starts a click as any press does.
void ImageWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

} // namespace brindova
