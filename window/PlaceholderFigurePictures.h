#pragma once

#include "window/FigurePictures.h"

namespace brindova {

// Stands in for the figure artwork until it arrives: each figure is a plain square in the full
// tone of its colour, dimmed to f / 5 in frame f, on a black margin.
class PlaceholderFigurePictures : public FigurePictures {
public:
    QPixmap frame(int pictureArray, int element, qreal devicePixelRatio) const override;
    QPixmap answerImage(FigureCode code, qreal devicePixelRatio) const override;
};

} // namespace brindova
