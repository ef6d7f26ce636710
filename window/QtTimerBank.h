#pragma once

#include "window/TimerBank.h"

#include <QTimer>

#include <array>

namespace brindova {

// The timers on the wall clock: ten precise QTimers ticking on the window's thread.
class QtTimerBank : public TimerBank {
public:
    QtTimerBank();

    void setTickHandler(TickHandler handler) override;
    void setInterval(Timer timer, int milliseconds) override;
    int interval(Timer timer) const override;

private:
    std::array<QTimer, timerCount> m_timers;
    TickHandler m_onTick;
};

} // namespace brindova
