/*
 * Checks which widget lies topmost at the control's centre, mapped into the window's coordinates,
 * and requires that widget to be the control itself.
 */
#include "ClickReach.h"

#include <QWidget>

namespace brindova {

bool clickWouldLandOn(const QWidget& window, const QWidget& control)
{
    if (!control.isVisible())
        return false;
    const QPoint middle = control.mapTo(&window, control.rect().center());
    return window.childAt(middle) == &control;
}

} // namespace brindova
