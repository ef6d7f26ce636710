#include "window/QtTimerBank.h"

namespace brindova {

QtTimerBank::QtTimerBank()
{
    for (int index = 0; index < timerCount; ++index) {
        QTimer& timer = m_timers[static_cast<std::size_t>(index)];
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this, index] {
            if (m_onTick)
                m_onTick(static_cast<Timer>(index));
        });
    }
}

void QtTimerBank::setTickHandler(TickHandler handler)
{
    m_onTick = std::move(handler);
}

void QtTimerBank::setInterval(Timer timer, int milliseconds)
{
    checkInterval(timer, milliseconds);
    QTimer& qtTimer = m_timers.at(static_cast<std::size_t>(timer));
    if (milliseconds == 0)
        qtTimer.stop();
    else
        qtTimer.start(milliseconds);
}

int QtTimerBank::interval(Timer timer) const
{
    const QTimer& qtTimer = m_timers.at(static_cast<std::size_t>(timer));
    return qtTimer.isActive() ? qtTimer.interval() : 0;
}

} // namespace brindova
