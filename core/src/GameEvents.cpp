/*
 * Names the ten kinds of event and turns them into calls. A table row per kind gives the handler
 * name, verb, control and element count, from which handlerCall, eventText and eventWords build
 * their texts. deliver sends an Event to the matching GameEvents method, passing the index only
 * for Timer1 and Image1. tickOf maps a Timer to its tick event, so deliverTick routes a timer
 * firing the same way. Enum values outside the named ones throw InternalFault.
 */
#include "core/GameEvents.h"

#include "core/FigureCode.h"
#include "core/InternalFault.h"

namespace brindova {

// Rows follow EventKind order, since nameRow indexes by the enum value. A positive element count
// marks an indexed control: six Timer1 slots, figureCodeCount pictures. The last field is not read
// here.
const std::array<EventName, eventKindCount> eventNames{{
    {EventKind::Load, "load", "load", "", 0, true},
    {EventKind::Label4Click, "label4Click", "click", "Label4", 0, true},
    {EventKind::MediaPlayer1EndOfStream, "mediaPlayer1EndOfStream", "end", "MediaPlayer1", 0, true},
    {EventKind::Timer1Tick, "timer1Tick", "tick", "Timer1", slotCount, false},
    {EventKind::Command1Click, "command1Click", "click", "Command1", 0, true},
    {EventKind::Timer2Tick, "timer2Tick", "tick", "Timer2", 0, false},
    {EventKind::Image1Click, "image1Click", "click", "Image1", figureCodeCount, true},
    {EventKind::Timer3Tick, "timer3Tick", "tick", "Timer3", 0, false},
    {EventKind::Timer4Tick, "timer4Tick", "tick", "Timer4", 0, false},
    {EventKind::Timer5Tick, "timer5Tick", "tick", "Timer5", 0, false},
}};

const EventName& nameRow(EventKind kind)
{
    // .at throws std::out_of_range for a kind past the table.
    return eventNames.at(static_cast<std::size_t>(kind));
}

std::string handlerCall(Event event)
{
    const EventName& name = nameRow(event.kind);
    std::string call(name.handler);
    // A tick of Timer1 slot 3 gives "timer1Tick(3)"; a load gives "load".
    if (name.elements > 0)
        call += "(" + std::to_string(event.index) + ")";
    return call;
}

namespace {

// For a click on Image1 index 7, eventText gives "click Image1(7)" and eventWords gives "click
// Image1 7". Load has no control and gives "load".
std::string describe(Event event, bool elementAsWord)
{
    const EventName& name = nameRow(event.kind);
    std::string text(name.verb);
    if (!name.control.empty())
        text += " " + std::string(name.control);
    if (name.elements > 0)
        text += elementAsWord ? " " + std::to_string(event.index) : "(" + std::to_string(event.index) + ")";
    return text;
}

} // namespace

std::string eventText(Event event)
{
    return describe(event, false);
}

std::string eventWords(Event event)
{
    return describe(event, true);
}

void deliver(GameEvents& game, Event event)
{
    switch (event.kind) {
    case EventKind::Load: game.load(); return;
    case EventKind::Label4Click: game.label4Click(); return;
    case EventKind::MediaPlayer1EndOfStream: game.mediaPlayer1EndOfStream(); return;
    case EventKind::Timer1Tick: game.timer1Tick(event.index); return;
    case EventKind::Command1Click: game.command1Click(); return;
    case EventKind::Timer2Tick: game.timer2Tick(); return;
    case EventKind::Image1Click: game.image1Click(event.index); return;
    case EventKind::Timer3Tick: game.timer3Tick(); return;
    case EventKind::Timer4Tick: game.timer4Tick(); return;
    case EventKind::Timer5Tick: game.timer5Tick(); return;
    }
    // Reached only by a kind outside the named cases, such as one made by a cast.
    throw InternalFault("an event of no kind");
}

Event tickOf(Timer timer)
{
    switch (timer) {
    case Timer::Timer1_0:
    case Timer::Timer1_1:
    case Timer::Timer1_2:
    case Timer::Timer1_3:
    case Timer::Timer1_4:
    // timer1Slot returns a value for each of these six timers, so the dereference holds.
    case Timer::Timer1_5: return {EventKind::Timer1Tick, *timer1Slot(timer)};
    // The other timers map to tick events that carry no index.
    case Timer::Timer2: return {EventKind::Timer2Tick};
    case Timer::Timer3: return {EventKind::Timer3Tick};
    case Timer::Timer4: return {EventKind::Timer4Tick};
    case Timer::Timer5: return {EventKind::Timer5Tick};
    }
    throw InternalFault("a tick of no timer");
}

void deliverTick(GameEvents& game, Timer timer)
{
    deliver(game, tickOf(timer));
}

} // namespace brindova
