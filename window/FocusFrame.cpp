#include "window/FocusFrame.h"

#include <QPainter>

namespace brindova {

FocusFrame::FocusFrame(QWidget* panel) : QWidget(panel)
{
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    lower();
}

void FocusFrame::surround(const QWidget& image)
{
    const int margin = gap + thickness;
    setGeometry(image.geometry().adjusted(-margin, -margin, margin, margin));
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor white(255, 255, 255);
    const int width = this->width();
    const int height = this->height();
    painter.fillRect(0, 0, width, thickness, white);
    painter.fillRect(0, height - thickness, width, thickness, white);
    painter.fillRect(0, thickness, thickness, height - 2 * thickness, white);
    painter.fillRect(width - thickness, thickness, thickness, height - 2 * thickness, white);
}

} // namespace brindova
