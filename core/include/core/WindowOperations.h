#pragma once

#include "Controls.h"

#include <string>

namespace brindova {

// Everything the game does to its window. The real window carries these out; a recording
// substitute stands in for it when the game runs headless.
class WindowOperations {
public:
    virtual ~WindowOperations() = default;

    virtual void setVisible(Control control, bool shown) = 0;
    virtual std::string caption(Label label) = 0;
    virtual void setCaption(Label label, const std::string& text) = 0;
    // The text of the result box Text1.
    virtual void setText(const std::string& text) = 0;
    // figure(figureBox) takes the picture of element `element` of the store array
    // Picture<pictureArray> (1..16).
    virtual void copyPicture(int figureBox, int pictureArray, int element) = 0;
    // A positive interval (re)starts the timer, its first tick one interval later; 0 stops it.
    // A timer started inside a handler ticks only after that handler has returned.
    virtual void setInterval(Timer timer, int milliseconds) = 0;
};

} // namespace brindova
