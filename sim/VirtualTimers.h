#pragma once

#include "core/Controls.h"

#include <array>
#include <cstdint>
#include <functional>

namespace brindova {

// The ten interval timers on a virtual clock, with the semantics of the real ones: a timer set
// to a positive interval T at time s ticks at s + T, s + 2T, ... until it is set again (a new
// positive interval restarts the period from that moment) or set to 0. Ticks due at the same
// millisecond come in the order in which their timers were last started. A timer started or
// stopped inside a tick handler takes effect from then on: it never ticks inside the handler.
class VirtualTimers {
public:
    using TickHandler = std::function<void(Timer)>;

    explicit VirtualTimers(TickHandler onTick);

    void setInterval(Timer timer, int milliseconds);
    int interval(Timer timer) const;

    // Milliseconds since the clock started.
    std::int64_t now() const;

    // Moves the clock on by `milliseconds`, delivering every tick that falls due, in time order.
    void advance(std::int64_t milliseconds);

private:
    // Filled in by the implementation.
};

} // namespace brindova
