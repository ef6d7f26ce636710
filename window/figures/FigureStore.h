#pragma once

#include "core/FigureCode.h"

#include <QPixmap>

#include <array>

namespace brindova {

// The picture store: every animation frame of the sixteen figures, and their answer images,
// prepared once when the window starts. Showing a frame hands over a ready pixmap; nothing is
// decoded, scaled or computed while the animations run.
//
// Every lookup comes in two densities: a device pixel ratio of 1 gives the 120 x 120 pictures,
// any higher ratio the same pictures drawn at 240 x 240 with a device pixel ratio of 2, so both
// occupy 120 x 120 logical pixels. Pass the ratio of the widget that will show the picture.
class FigureStore {
public:
    static constexpr int pictureSize = 120;    // logical pixels of a frame
    static constexpr int answerImageSize = 36; // logical pixels of an image in the answer grid

    // Loads the pictures built into the program and prepares all frames; needs a
    // QGuiApplication. The double-density set, four fifths of the work and of the 23 MB, is
    // prepared only when `highestDevicePixelRatio` is above 1: pass qGuiApp->devicePixelRatio(),
    // the highest ratio of all screens. Without that set, lookups at a higher ratio get the
    // normal pictures. Throws std::runtime_error naming a picture that cannot be loaded.
    explicit FigureStore(qreal highestDevicePixelRatio = 2.0);

    // Element `element` (0..5) of the store array Picture<arrayNumber> (1..16), which holds the
    // frames of figure code arrayNumber - 1.
    const QPixmap& picture(int arrayNumber, int element, qreal devicePixelRatio = 1.0) const;

    // Frame 0..5 of a figure: 0 is the one all-black picture shared by every code, 5 the figure
    // at full brightness, frame f in between the full picture at f / 5 of its brightness.
    const QPixmap& frame(FigureCode code, int frame, qreal devicePixelRatio = 1.0) const;

    // The answer image Image1(code): the very picture of frame 5 of the code.
    const QPixmap& answerImage(FigureCode code, qreal devicePixelRatio = 1.0) const;

    // The answer image scaled down smoothly to 36 x 36 logical pixels, as the grid shows it.
    const QPixmap& answerIcon(FigureCode code, qreal devicePixelRatio = 1.0) const;

    // Lookups throw InternalFault for a code, array number or frame out of its range.

private:
    struct Density {
        std::array<std::array<QPixmap, frameCount>, figureCodeCount> frames;
        std::array<QPixmap, figureCodeCount> answerIcons;
    };

    static Density load(int ratio);
    const Density& densityFor(qreal devicePixelRatio) const;

    std::array<Density, 2> m_densities; // normal, then double density
    bool m_hasDoubleDensity;
};

} // namespace brindova
