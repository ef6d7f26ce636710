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

void ImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}

void ImageWidget::mousePressEvent(QMouseEvent* event)
{
    m_clicks.press(event);
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_clicks.release(event, rect()))
        emit clicked();
}

void ImageWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_clicks.doubleClick(event);
}

} // namespace brindova
