#pragma once

#include "GameContext.h"

namespace brindova {

// The pace of the reveal: one frame of a slot every 30 ms.
inline constexpr int revealInterval = 30;

// The figures of a round fade in slot by slot; the Question button then shows the question and
// the figures fade out together, after which the answer grid appears. The animations only copy
// prepared frames into the figure boxes.
class FigureAnimation {
public:
    explicit FigureAnimation(GameContext context);

    // The tick of Timer1(slot): the next frame of that slot.
    void revealTick(int slot);
    // The click on the Question button.
    void questionButtonClick();
    // The tick of Timer2: every figure of the round one frame darker.
    void hideTick();

private:
    void drawFrame(int slot, int frame);

    GameContext m_context;
};

} // namespace brindova
