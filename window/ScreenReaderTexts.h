#pragma once

#include "core/FigureCode.h"

#include <QString>

class QWidget;

namespace brindova {

// The figure as a player would say it: "синий круг", "жёлтая звезда".
QString figureName(FigureCode code);

// Names and describes the controls of the window for a screen reader, in Russian: the answer
// images by shape and colour, the Question button, the result box and the rest of what the
// player acts on or reads. Labels keep their captions as their names, so that the clock, the
// score and the question are read as they stand.
void describeForScreenReaders(QWidget& window);

} // namespace brindova
