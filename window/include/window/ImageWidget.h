#pragma once

#include "window/ClickRule.h"

#include <QPixmap>
#include <QWidget>

namespace brindova {

// An image drawn on its container, its picture scaled smoothly to the image's size. It reports
// every click: each press and release on it, the second press of a double click included.
class ImageWidget : public QWidget {
    Q_OBJECT
public:
    ImageWidget(const QPixmap& picture, const QRect& geometry, QWidget* parent);

    const QPixmap& picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    // Reports a click as a press and release on the image would.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    ClickRule m_clicks;
};

} // namespace brindova
