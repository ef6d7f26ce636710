#pragma once

#include "testsupport/QtEventLoop.h"

#include <chrono>

namespace brindova::test {

// Runs the event loop for `duration`, where a test gives something that should not happen the
// time to show itself.
inline void runEventsFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
        turnTheEventLoop();
}

} // namespace brindova::test
