#pragma once

#include <QPixmap>
#include <QWidget>

namespace brindova {

// A borderless box that shows its picture at the picture's own size, from the top-left corner.
class PictureBox : public QWidget {
public:
    PictureBox(const QRect& geometry, QWidget* parent);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace brindova
