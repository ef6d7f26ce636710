#pragma once

#include "core/FigureCode.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <array>

class QKeyEvent;
class QPushButton;
class QWidget;
class QWindow;

namespace brindova {

class FocusFrame;
class ImageWidget;
class LabelWidget;

// Plays the game from the keyboard by the very clicks the mouse makes, and only where the
// mouse could make them: a key presses a control only while a click at its middle would land
// on it. Escape or Space clicks "SKIP"; Space or Return clicks the Question button; in the
// answer grid the arrows move the focus frame (on the first image each time the grid is shown)
// and Space or Return clicks the image it rings. The keyboard focus follows, so a screen reader
// reads the button and the image in the frame.
class KeyboardPlay : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget* window;
        LabelWidget* label4;
        QPushButton* command1;
        QWidget* frame1;
        std::array<ImageWidget*, figureCodeCount> image1;
        QWidget* frame3;
    };

    KeyboardPlay(const Controls& controls, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takeKey(const QKeyEvent& key);
    void focusImage(int code);
    void followVisibility(QObject* watched, QEvent::Type type);
    bool reachable(const QWidget& control) const;

    Controls m_controls;
    FocusFrame* m_frame = nullptr;
    QPointer<QWindow> m_windowHandle;
    int m_focused = 0;
};

} // namespace brindova
