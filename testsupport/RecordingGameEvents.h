#pragma once

#include "core/GameEvents.h"

#include <functional>
#include <string>
#include <vector>

namespace brindova::test {

// Keeps the events it was handed, in order, as their handlers' calls: "image1Click(5)" and the like.
class RecordingGameEvents : public GameEvents {
public:
    std::vector<std::string> events;
    // Runs inside the next event, before it is recorded, e.g. to throw.
    std::function<void()> duringEvent;

    void load() override { record({EventKind::Load}); }
    void label4Click() override { record({EventKind::Label4Click}); }
    void mediaPlayer1EndOfStream() override { record({EventKind::MediaPlayer1EndOfStream}); }
    void timer1Tick(int index) override { record({EventKind::Timer1Tick, index}); }
    void command1Click() override { record({EventKind::Command1Click}); }
    void timer2Tick() override { record({EventKind::Timer2Tick}); }
    void image1Click(int index) override { record({EventKind::Image1Click, index}); }
    void timer3Tick() override { record({EventKind::Timer3Tick}); }
    void timer4Tick() override { record({EventKind::Timer4Tick}); }
    void timer5Tick() override { record({EventKind::Timer5Tick}); }

private:
    void record(Event event)
    {
        if (duringEvent)
            duringEvent();
        events.push_back(handlerCall(event));
    }
};

} // namespace brindova::test
