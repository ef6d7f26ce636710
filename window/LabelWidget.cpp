#include "window/LabelWidget.h"

#include <QMouseEvent>

namespace brindova {

LabelWidget::LabelWidget(const QString& caption, const QFont& font, QColor textColor, const QRect& geometry, QWidget* parent)
    : QLabel(caption, parent)
{
    setGeometry(geometry);
    setFont(font);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, textColor);
    setPalette(colors);
}

void LabelWidget::click()
{
    emit clicked();
}

void LabelWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

// The second press of a double click is a double click, which nothing handles, not a click.
void LabelWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressed = false;
    event->accept();
}

} // namespace brindova
