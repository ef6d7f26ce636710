#pragma once

#include "testsupport/Eventually.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>

#include <chrono>
#include <memory>
#include <thread>

namespace brindova::test {

// One turn of the event loop for a test that waits on it with eventually(): what is pending is
// handled, objects let go of with deleteLater are deleted, and the thread rests a moment so that
// the wait does not spin.
inline void turnTheEventLoop()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Posts a marker to the event loop and turns it until the marker has been handled: everything
// posted before it (a queued call, a zero-time single shot) has been handled by then. A test shows
// this way that something queued does not happen, without waiting a time for it.
inline ::testing::AssertionResult handledWhatWasPosted(std::chrono::milliseconds deadline = std::chrono::seconds(5))
{
    // Shared, so that a marker handled after a failed wait writes to no freed memory.
    const auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return eventually("the events posted before a marker", [&] { return *reached; }, deadline, turnTheEventLoop);
}

} // namespace brindova::test
