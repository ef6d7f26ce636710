#pragma once

#include "GameContext.h"

namespace brindova {

// The intro video over the intro panel; "SKIP" or the end of the video starts the countdown.
class IntroSequence {
public:
    explicit IntroSequence(GameContext context);

    // The window has been loaded: seed the random source, then start the video.
    void load();
    // The same steps for a click on "SKIP" and for the end of the video.
    void endIntro();

private:
    GameContext m_context;
};

} // namespace brindova
