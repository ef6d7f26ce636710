#pragma once

#include <QWidget>

namespace brindova {

// The keyboard's mark in the answer grid: a white ring drawn on the panel around one image, a
// few pixels clear of it, so the picture inside is never touched. It lies beneath the images
// and lets every click through.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* panel);

    // Rings `image`, a sibling of the frame.
    void surround(const QWidget& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int gap = 3;
    static constexpr int thickness = 2;
};

} // namespace brindova
