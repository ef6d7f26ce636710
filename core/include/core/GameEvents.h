#pragma once

#include "Controls.h"

#include <cstdint>

namespace brindova {

// The ten events of the window, each handed to the game exactly once. The game core implements
// them; the window and the headless substitute deliver them.
class GameEvents {
public:
    virtual ~GameEvents() = default;

    virtual void load() = 0;
    virtual void label4Click() = 0;
    virtual void mediaPlayer1EndOfStream(std::int32_t unused) = 0;
    virtual void timer1Tick(int index) = 0;
    virtual void command1Click() = 0;
    virtual void timer2Tick() = 0;
    virtual void image1Click(int index) = 0;
    virtual void timer3Tick() = 0;
    virtual void timer4Tick() = 0;
    virtual void timer5Tick() = 0;
};

// Hands a tick of `timer` to its handler: Timer1(slot) to timer1Tick(slot), each single timer to
// its own. Every deliverer of ticks goes through here, so a timer is mapped in one place.
void deliverTick(GameEvents& game, Timer timer);

} // namespace brindova
