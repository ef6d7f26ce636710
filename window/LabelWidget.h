#pragma once

#include <QLabel>

namespace brindova {

// A label drawn on its container: the text centred across its width, wrapped at word
// boundaries, on a transparent background. It reports a click (press and release on it); the second
// press of a double click is none.
class LabelWidget : public QLabel {
    Q_OBJECT
public:
    LabelWidget(const QString& caption, const QFont& font, QColor textColor, const QRect& geometry, QWidget* parent);

    // Reports a click as a press and release on the label would.
    void click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace brindova
