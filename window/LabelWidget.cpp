/*
 * Builds the window's caption labels and turns a press and release on a label into its clicked
 * signal. The three mouse handlers pass their events to m_clicks, whose release answer, given the
 * label's rect, decides whether clicked is emitted.
 */
#include "LabelWidget.h"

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
    // Plain text, so a caption is never read as rich-text markup.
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
    m_clicks.press(event);
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_clicks.release(event, rect()))
        emit clicked();
}

void LabelWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_clicks.doubleClick(event);
}

} // namespace brindova
