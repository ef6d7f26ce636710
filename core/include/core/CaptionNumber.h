#pragma once

#include "WindowOperations.h"

namespace brindova {

// The score, the seconds left and the start countdown exist only as label captions: every
// update reads the caption as a number and writes the new value back as plain decimal text.
int readCaptionNumber(WindowOperations& window, Label label);
void writeCaptionNumber(WindowOperations& window, Label label, int value);
// Adds `delta` to the number in the caption and returns the value written.
int addToCaptionNumber(WindowOperations& window, Label label, int delta);

} // namespace brindova
