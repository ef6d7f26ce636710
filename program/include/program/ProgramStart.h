#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QApplication;
class QTranslator;
class QWidget;

namespace brindova {

// The name the desktop entry, the metainfo and the window system know the game by.
inline constexpr const char* applicationId = "org.brindova.brindova";

// Makes the program's QApplication, known to the window system as the game of the desktop entry
// `applicationId`. Where there is no screen to open, it ends the program with a failure status and
// one line on standard error that says what is missing and how to play without a screen, in
// place of Qt's own abort.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv);

// Qt's own texts in Russian (the text box's menu, the message box's buttons), as the game's are;
// null where Debian's Qt translations are not installed, and Qt then speaks English.
std::unique_ptr<QTranslator> qtTranslationsInRussian();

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
