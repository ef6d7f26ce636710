#pragma once

#include "core/Controls.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace brindova {

// The window's ten interval timers. A positive interval (re)starts a timer, its first tick one
// interval later; 0 stops it. Ticks reach the handler one at a time, never inside another
// handler, so a timer started in a handler ticks only after that handler has returned.
class TimerBank {
public:
    using TickHandler = std::function<void(Timer)>;

    virtual ~TimerBank() = default;

    virtual void setTickHandler(TickHandler handler) = 0;
    virtual void setInterval(Timer timer, int milliseconds) = 0;
    virtual int interval(Timer timer) const = 0;

    void stopAll()
    {
        for (int index = 0; index < timerCount; ++index)
            setInterval(static_cast<Timer>(index), 0);
    }
};

// A timer refuses an interval outside 0 .. maxTimerInterval.
inline void checkInterval(Timer timer, int milliseconds)
{
    if (milliseconds < 0 || milliseconds > maxTimerInterval)
        throw std::invalid_argument("invalid interval " + std::to_string(milliseconds) + " ms for " + std::string(nameOf(timer)));
}

} // namespace brindova
