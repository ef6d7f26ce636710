/*
 * Fakes through which a window test drives what the program gets from outside: timers that fire
 * only when the test calls tick, a media host whose end of stream the test triggers with
 * endIntroVideo, and a fatal error report that keeps every fault in the order reported. The timers
 * and the media host store the handler the window installs and call it only on request; before any
 * handler is set, both calls do nothing.
 */
#pragma once

#include "window/FatalError.h"
#include "testsupport/RecordingGameEvents.h"
#include "testsupport/SilentMediaHost.h"
#include "window/TimerBank.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace brindova::test {

// Timers that tick only when the test says so.
class ManualTimerBank : public TimerBank {
public:
    void setTickHandler(TickHandler handler) override { m_onTick = std::move(handler); }
    // at() throws std::out_of_range for a timer numbered past timerCount, and every interval
    // starts at 0 until the window sets it.
    void setInterval(Timer timer, int milliseconds) override { m_intervals.at(static_cast<std::size_t>(timer)) = milliseconds; }
    int interval(Timer timer) const override { return m_intervals.at(static_cast<std::size_t>(timer)); }
    void tick(Timer timer) const
    {
        if (m_onTick)
            m_onTick(timer);
    }

private:
    TickHandler m_onTick;
    std::array<int, timerCount> m_intervals{};
};

// The silent players, whose intro video the test can end.
class EndableMediaHost : public SilentMediaHost {
public:
    void setEndOfStreamHandler(std::function<void()> handler) override { m_onEnd = std::move(handler); }
    void endIntroVideo() const
    {
        if (m_onEnd)
            m_onEnd();
    }

private:
    std::function<void()> m_onEnd;
};

class RecordingFatalErrors : public FatalErrorReport {
public:
    std::vector<std::string> faults;
    void report(const std::string& fault) override { faults.push_back(fault); }
};

} // namespace brindova::test
