#pragma once

#include <QMouseEvent>
#include <QRect>

namespace brindova {

// When a control's mouse events make a click: a left press, then a left release inside the
// control. The second press of a double click comes as a double-click event: `doubleClick` lets it
// make no click, a control that counts it as a press hands it to `press`. Every event is taken, so
// none reaches the container.
class ClickRule {
public:
    void press(QMouseEvent* event)
    {
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }

    // Whether this release completes a click on a control that covers `area`.
    bool release(QMouseEvent* event, const QRect& area)
    {
        const bool click = m_pressed && event->button() == Qt::LeftButton && area.contains(event->position().toPoint());
        m_pressed = false;
        event->accept();
        return click;
    }

    void doubleClick(QMouseEvent* event)
    {
        m_pressed = false;
        event->accept();
    }

private:
    bool m_pressed = false;
};

} // namespace brindova
