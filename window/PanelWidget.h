#pragma once

#include <QWidget>

namespace brindova {

// A plain panel without caption or frame line, filled with its background colour. It holds
// other controls and does nothing with clicks.
class PanelWidget : public QWidget {
public:
    PanelWidget(QColor background, const QRect& geometry, QWidget* parent);
};

} // namespace brindova
