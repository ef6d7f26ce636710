#pragma once

class QWidget;

namespace brindova {

// Whether a click at the middle of `control` would land on it in `window`: not while it is hidden,
// nor while anything lies over it there, the intro or result panel above all. The mouse can click
// only such a control; a key, a screen reader's press action or any other click that no pointer
// makes counts only where the mouse could have made it.
bool clickWouldLandOn(const QWidget& window, const QWidget& control);

} // namespace brindova
