#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <chrono>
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

} // namespace brindova::test
