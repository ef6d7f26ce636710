#pragma once

#include "core/FigureCode.h"

#include <QPixmap>

namespace brindova {

// The prepared pictures the window shows; nothing is drawn or scaled while the game runs.
// Pictures come at a device pixel ratio of 1 or 2, whichever serves `devicePixelRatio` best.
class FigurePictures {
public:
    virtual ~FigurePictures() = default;

    // Element `element` (0..5, the frame) of the store array Picture<pictureArray> (1..16).
    virtual QPixmap frame(int pictureArray, int element, qreal devicePixelRatio) const = 0;
    // The full-brightness figure of `code` at the size of an answer image, 36 x 36.
    virtual QPixmap answerImage(FigureCode code, qreal devicePixelRatio) const = 0;
};

} // namespace brindova
