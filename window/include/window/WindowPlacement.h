#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace brindova {

// Where a window whose frame is `frameSize` opens on a screen whose free area is `available`:
// centred; one larger than the screen keeps its title bar and close box on the screen.
QRect openingFrame(QSize frameSize, const QRect& available);

// Opens the window centred on its screen, frame included. The window manager adds the frame only
// once the window is on screen, so the window moves again then, once.
void centreOnScreen(QWidget& window);

// The largest scale, up to 1, at which a window whose client area is `clientArea` at scale 1
// fits with its frame's margins `frame` (which do not scale) in the free area `available`.
qreal fittingScale(QSize clientArea, const QMargins& frame, const QRect& available);

// Lays `window` out at the scale at which it fits its screen, frame included (by `applyScale`),
// and centres it there. The frame's margins are known only once the window manager has framed the
// window on screen, so it is fitted and centred again then, once.
void fitAndCentreOnScreen(QWidget& window, QSize clientArea, const std::function<void(qreal)>& applyScale);

} // namespace brindova
