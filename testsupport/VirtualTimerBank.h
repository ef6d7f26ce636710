#pragma once

#include "sim/VirtualTimers.h"
#include "window/TimerBank.h"

#include <cstdint>

namespace brindova {

// The window's timers on a virtual clock, with the semantics of the real ones: the clock moves
// only when told to, and every tick that falls due is delivered on the way, in time order. With
// it the real window plays a whole game in a fraction of a second.
class VirtualTimerBank : public TimerBank {
public:
    VirtualTimerBank();

    void setTickHandler(TickHandler handler) override;
    void setInterval(Timer timer, int milliseconds) override;
    int interval(Timer timer) const override;

    void advance(std::int64_t milliseconds) { m_clock.advance(milliseconds); }
    std::int64_t now() const { return m_clock.now(); }
    const VirtualTimers& clock() const { return m_clock; }

private:
    TickHandler m_onTick;
    VirtualTimers m_clock;
};

} // namespace brindova
