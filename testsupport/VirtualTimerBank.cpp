/*
 * Forwards the window's timer calls to a virtual clock and hands each tick the clock delivers to
 * the handler that was set last.
 */
#include "testsupport/VirtualTimerBank.h"

namespace brindova {

VirtualTimerBank::VirtualTimerBank()
    : m_clock([this](Timer timer) {
          // Ticks that fall due before any handler is set are dropped.
          if (m_onTick)
              m_onTick(timer);
      })
{
}

void VirtualTimerBank::setTickHandler(TickHandler handler)
{
    m_onTick = std::move(handler);
}

void VirtualTimerBank::setInterval(Timer timer, int milliseconds)
{
    checkInterval(timer, milliseconds);
    m_clock.setInterval(timer, milliseconds);
}

int VirtualTimerBank::interval(Timer timer) const
{
    return m_clock.interval(timer);
}

} // namespace brindova
