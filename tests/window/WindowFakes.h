#pragma once

#include "core/GameEvents.h"
#include "window/FatalError.h"
#include "testsupport/SilentMediaHost.h"
#include "window/TimerBank.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace brindova::test {

// Keeps the events the window delivered, in order, as "image1Click(5)" and the like.
class RecordingGameEvents : public GameEvents {
public:
    std::vector<std::string> events;
    // Runs inside the next event, before it is recorded, e.g. to throw.
    std::function<void()> duringEvent;

    void load() override { record("load"); }
    void label4Click() override { record("label4Click"); }
    void mediaPlayer1EndOfStream(std::int32_t) override { record("mediaPlayer1EndOfStream"); }
    void timer1Tick(int index) override { record("timer1Tick(" + std::to_string(index) + ")"); }
    void command1Click() override { record("command1Click"); }
    void timer2Tick() override { record("timer2Tick"); }
    void image1Click(int index) override { record("image1Click(" + std::to_string(index) + ")"); }
    void timer3Tick() override { record("timer3Tick"); }
    void timer4Tick() override { record("timer4Tick"); }
    void timer5Tick() override { record("timer5Tick"); }

private:
    void record(const std::string& event)
    {
        if (duringEvent)
            duringEvent();
        events.push_back(event);
    }
};

// Timers that tick only when the test says so.
class ManualTimerBank : public TimerBank {
public:
    void setTickHandler(TickHandler handler) override { m_onTick = std::move(handler); }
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
