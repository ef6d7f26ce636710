#pragma once

#include "layout/WindowLayout.h"

#include <QPointer>
#include <QWidget>

namespace brindova {

// The keyboard's mark in the answer grid: a white ring drawn on the panel around one image, a
// few pixels clear of it, so the picture inside is never touched. It lies beneath the images
// and lets every click through. Its gap and thickness scale with the image.
class FocusFrame : public QWidget {
    Q_OBJECT
public:
    explicit FocusFrame(QWidget* panel);

    // Rings `image`, a sibling of the frame.
    void surround(const QWidget& image);
    // Rings the same image again, after the window was laid out anew.
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // At the answer image's own size, from the layout's table.
    static constexpr int gap = layout::focusFrameGap;
    static constexpr int thickness = layout::focusFrameThickness;
    static constexpr int imageSide = layout::answerImageSide;

    QPointer<const QWidget> m_image;
    int m_thickness = thickness;
};

} // namespace brindova
