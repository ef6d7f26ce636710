#pragma once

#include "core/FigureCode.h"

#include <QImage>
#include <QPixmap>

#include <array>
#include <map>
#include <memory>
#include <utility>

class QTimer;

namespace brindova {

// The picture store: every animation frame of the sixteen figures, and their answer images.
// Showing a frame hands over a ready pixmap; nothing is decoded, scaled or computed while the
// animations run.
//
// Every lookup comes in two densities: a device pixel ratio of 1 gives the 120 x 120 pictures,
// any higher ratio the same pictures drawn at 240 x 240 with a device pixel ratio of 2, so both
// occupy 120 x 120 logical pixels. Pass the ratio of the widget that will show the picture.
//
// A window scaled down to fit a small screen asks for its own size (`side`, in logical pixels):
// it gets the pictures scaled smoothly from the artwork of its density to exactly `side` x
// `side` logical pixels at its ratio, prepared like the others, so they too are shown unscaled.
//
// Start-up does only what the window needs at once, the same at any ratio: it decodes the
// normal pictures and scales the answer images from them. The frames are prepared afterwards,
// one figure per turn of the event loop, during the intro, long before the first round; a lookup
// of a figure not prepared yet prepares it on the spot.
class FigureStore {
public:
    static constexpr int pictureSize = 120;    // logical pixels of a frame
    static constexpr int answerImageSize = 36; // logical pixels of an image in the answer grid

    // Loads the pictures built into the program; needs a QGuiApplication. The double-density
    // set, four fifths of the work and of the 23 MB, is prepared only when
    // `highestDevicePixelRatio` is above 1: pass qGuiApp->devicePixelRatio(), the highest ratio
    // of all screens. Without that set, lookups at a higher ratio get the normal pictures.
    // Throws std::runtime_error naming a picture that cannot be loaded; a double-density picture
    // is loaded only when its figure is prepared, and the error then comes from the lookup.
    explicit FigureStore(qreal highestDevicePixelRatio = 2.0);
    ~FigureStore();
    FigureStore(const FigureStore&) = delete;
    FigureStore& operator=(const FigureStore&) = delete;

    // Element `element` (0..5) of the store array Picture<arrayNumber> (1..16), which holds the
    // frames of figure code arrayNumber - 1.
    const QPixmap& picture(int arrayNumber, int element, qreal devicePixelRatio = 1.0, int side = pictureSize) const;

    // Frame 0..5 of a figure: 0 is the one all-black picture shared by every code, 5 the figure
    // at full brightness, frame f in between the full picture at f / 5 of its brightness.
    const QPixmap& frame(FigureCode code, int frame, qreal devicePixelRatio = 1.0, int side = pictureSize) const;

    // The answer image Image1(code): the very picture of frame 5 of the code.
    const QPixmap& answerImage(FigureCode code, qreal devicePixelRatio = 1.0) const;

    // The answer image scaled down smoothly to 36 x 36 logical pixels, as the grid shows it; at
    // double density scaled from the normal picture, which has more than enough pixels for it.
    const QPixmap& answerIcon(FigureCode code, qreal devicePixelRatio = 1.0, int side = answerImageSize) const;

    // Whether every frame has been prepared, of every size asked for so far.
    bool isComplete() const;

    // Lookups throw InternalFault for a code, array number or frame out of its range.

private:
    struct Density {
        int ratio = 1;
        std::array<std::array<QPixmap, frameCount>, figureCodeCount> frames;
        std::array<QPixmap, figureCodeCount> answerIcons;
        std::array<bool, figureCodeCount> prepared{};
    };

    // The frames or answer images at a size of their own: `deviceSide` pixels, drawn from the
    // artwork of ratio `sourceRatio`.
    struct Resized {
        int deviceSide = 0;
        int side = 0;
        int sourceRatio = 1;
        std::array<std::array<QPixmap, frameCount>, figureCodeCount> frames;
        std::array<bool, figureCodeCount> prepared{};
        std::array<QPixmap, figureCodeCount> answerIcons;
    };
    using ResizedKey = std::pair<int, int>; // device side, logical side

    Density& densityFor(qreal devicePixelRatio) const;
    const Density& preparedFor(FigureCode code, qreal devicePixelRatio) const;
    void prepare(Density& density, FigureCode code) const;
    Resized& resizedFor(std::map<ResizedKey, Resized>& sizes, qreal devicePixelRatio, int side) const;
    void prepare(Resized& frames, FigureCode code) const;
    void prepareNext() const;

    // The frames are a cache that lookups fill: the store is logically constant.
    mutable std::array<Density, 2> m_densities; // normal, then double density
    mutable std::map<ResizedKey, Resized> m_resizedFrames;
    mutable std::map<ResizedKey, Resized> m_resizedIcons;
    mutable std::array<QImage, figureCodeCount> m_normalPictures;
    bool m_hasDoubleDensity;
    std::unique_ptr<QTimer> m_preparation;
};

} // namespace brindova
