#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace brindova::test {

// Runs the event loop until `done` holds or `limit` has passed; returns whether it holds.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit.count())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Runs the event loop for `duration`.
inline void runEventsFor(std::chrono::milliseconds duration)
{
    waitUntil([] { return false; }, duration);
}

} // namespace brindova::test
