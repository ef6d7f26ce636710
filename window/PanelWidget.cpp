/*
 * Builds a panel at the given geometry whose whole area is filled with the palette's Window
 * colour.
 */
#include "PanelWidget.h"

namespace brindova {

PanelWidget::PanelWidget(QColor background, const QRect& geometry, QWidget* parent) : QWidget(parent)
{
    setGeometry(geometry);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, background);
    setPalette(colors);
}

} // namespace brindova
