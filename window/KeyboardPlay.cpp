#include "KeyboardPlay.h"

#include "ClickReach.h"

#include "core/FigureCode.h"
#include "FocusFrame.h"
#include "layout/KeyRules.h"
#include "window/ImageWidget.h"
#include "LabelWidget.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <QWindow>


namespace brindova {

KeyboardPlay::KeyboardPlay(const Controls& controls, QObject* parent) : QObject(parent), m_controls(controls)
{
    // Focusable, so that a screen reader follows them; yet neither a click nor Tab moves the
    // focus, only the game's own keys do.
    m_controls.command1->setFocusPolicy(Qt::TabFocus);
    for (ImageWidget* image : m_controls.image1)
        image->setFocusPolicy(Qt::TabFocus);
    m_frame = new FocusFrame(m_controls.frame1);
    m_frame->surround(*m_controls.image1[0]);
    // The window's own handle exists only once it is shown; its keys are taken there, before
    // any control of the window sees them.
    m_controls.window->installEventFilter(this);
    m_controls.command1->installEventFilter(this);
    m_controls.frame1->installEventFilter(this);
    m_controls.frame3->installEventFilter(this);
}

bool KeyboardPlay::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == m_windowHandle)
            return takeKey(static_cast<const QKeyEvent&>(*event));
        // The button would press itself on Space, with any modifier and also under the result
        // panel: it clicks only when the keys above say so.
        return watched == m_controls.command1;
    case QEvent::KeyRelease:
        return watched == m_controls.command1;
    case QEvent::Show:
    case QEvent::Hide:
        // The window's handle has shows of its own; and a window restored from the task bar
        // shows its controls again as they were.
        if (watched != m_windowHandle && (!event->spontaneous() || watched == m_controls.window))
            followVisibility(watched, event->type());
        return false;
    default:
        return false;
    }
}

namespace {

layout::Key keyOf(int key)
{
    switch (key) {
    case Qt::Key_Left: return layout::Key::left;
    case Qt::Key_Right: return layout::Key::right;
    case Qt::Key_Up: return layout::Key::up;
    case Qt::Key_Down: return layout::Key::down;
    case Qt::Key_Space: return layout::Key::space;
    case Qt::Key_Return:
    case Qt::Key_Enter: return layout::Key::enter;
    case Qt::Key_Escape: return layout::Key::escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return layout::Key::tab;
    default: return layout::Key::other;
    }
}

} // namespace

// The keys' rules are the page's too (layout/KeyRules.h); here they act on the widgets.
bool KeyboardPlay::takeKey(const QKeyEvent& key)
{
    ImageWidget* focused = m_controls.image1[static_cast<std::size_t>(m_focused)];
    const layout::Key pressed = keyOf(key.key());
    const bool modified = (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
    const layout::Reachable reachableNow{reachable(*m_controls.label4), reachable(*m_controls.command1), reachable(*focused)};
    switch (layout::respond(pressed, modified, key.isAutoRepeat(), reachableNow)) {
    case layout::KeyResponse::pass: return false;
    case layout::KeyResponse::take: return true;
    case layout::KeyResponse::clickSkip: m_controls.label4->click(); return true;
    case layout::KeyResponse::clickQuestion: m_controls.command1->click(); return true;
    case layout::KeyResponse::clickFocusedImage: focused->click(); return true;
    case layout::KeyResponse::moveFocus: focusImage(layout::movedFocus(m_focused, pressed)); return true;
    }
    return false;
}

void KeyboardPlay::focusImage(int code)
{
    m_focused = code;
    ImageWidget* image = m_controls.image1[static_cast<std::size_t>(code)];
    m_frame->surround(*image);
    if (reachable(*image))
        image->setFocus(Qt::OtherFocusReason);
}

// The keyboard focus goes to the control the player can act on now, and leaves a control as it
// disappears, so that a screen reader never reads a hidden one.
void KeyboardPlay::followVisibility(QObject* watched, QEvent::Type type)
{
    QWidget* window = m_controls.window;
    if (watched == window) {
        QWindow* handle = window->windowHandle();
        if (type == QEvent::Show && handle && handle != m_windowHandle) {
            handle->installEventFilter(this);
            m_windowHandle = handle;
        }
        return;
    }
    auto* control = static_cast<QWidget*>(watched);
    QWidget* focus = window->focusWidget();
    // By the rule both windows share (layout/KeyRules.h), by the control's name.
    switch (layout::focusChange(control->objectName().toStdString(), type == QEvent::Show)) {
    case layout::FocusChange::none: return;
    case layout::FocusChange::keepInsidePanel:
        if (focus && !control->isAncestorOf(focus))
            focus->clearFocus();
        return;
    case layout::FocusChange::leave:
        if (focus && (focus == control || control->isAncestorOf(focus)))
            focus->clearFocus();
        return;
    case layout::FocusChange::firstImage: focusImage(layout::firstFocused); return;
    // Form1 selects the whole code as it shows the result box.
    case layout::FocusChange::offerResultCode:
    case layout::FocusChange::takeIfReachable:
        if (reachable(*control))
            control->setFocus(Qt::OtherFocusReason);
        return;
    }
}

bool KeyboardPlay::reachable(const QWidget& control) const
{
    return clickWouldLandOn(*m_controls.window, control);
}

} // namespace brindova
