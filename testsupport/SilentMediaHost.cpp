/*
 * Makes a plain black video surface that lets every mouse click through to the widgets beneath it.
 */
#include "testsupport/SilentMediaHost.h"

#include <QWidget>

namespace brindova {

QWidget* SilentMediaHost::createVideoSurface(QWidget* parent)
{
    auto* surface = new QWidget(parent);
    surface->setAutoFillBackground(true);
    QPalette palette = surface->palette();
    palette.setColor(QPalette::Window, Qt::black);
    surface->setPalette(palette);
    // Clicks pass through to what lies under the surface.
    surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    return surface;
}

} // namespace brindova
