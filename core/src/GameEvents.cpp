#include "core/GameEvents.h"

namespace brindova {

void deliverTick(GameEvents& game, Timer timer)
{
    switch (timer) {
    case Timer::Timer1_0:
    case Timer::Timer1_1:
    case Timer::Timer1_2:
    case Timer::Timer1_3:
    case Timer::Timer1_4:
    case Timer::Timer1_5: game.timer1Tick(*timer1Slot(timer)); return;
    case Timer::Timer2: game.timer2Tick(); return;
    case Timer::Timer3: game.timer3Tick(); return;
    case Timer::Timer4: game.timer4Tick(); return;
    case Timer::Timer5: game.timer5Tick(); return;
    }
}

} // namespace brindova
