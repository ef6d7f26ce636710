#pragma once

#include "Controls.h"

#include <array>
#include <string>
#include <string_view>

namespace brindova {

// The ten events of the window, each handed to the game exactly once. The game core implements
// them; the window and the headless substitute deliver them, through deliver() below.
class GameEvents {
public:
    virtual ~GameEvents() = default;

    virtual void load() = 0;
    virtual void label4Click() = 0;
    virtual void mediaPlayer1EndOfStream() = 0;
    virtual void timer1Tick(int index) = 0;
    virtual void command1Click() = 0;
    virtual void timer2Tick() = 0;
    virtual void image1Click(int index) = 0;
    virtual void timer3Tick() = 0;
    virtual void timer4Tick() = 0;
    virtual void timer5Tick() = 0;
};

// The kinds of event, one per handler of GameEvents, in its order.
enum class EventKind {
    Load,
    Label4Click,
    MediaPlayer1EndOfStream,
    Timer1Tick,
    Command1Click,
    Timer2Tick,
    Image1Click,
    Timer3Tick,
    Timer4Tick,
    Timer5Tick,
};
inline constexpr int eventKindCount = 10;

// One event as a value: what happened and, on an array of controls, to which element (the slot
// of Timer1, the index of Image1).
struct Event {
    EventKind kind = EventKind::Load;
    int index = 0;

    bool operator==(const Event&) const = default;
};

// How an event of one kind is named. Every name of an event (the handler a test double records,
// the words of a trace script, the line of a trace) is made from this one row.
struct EventName {
    EventKind kind;
    std::string_view handler;  // the member of GameEvents: "image1Click"
    std::string_view verb;     // what happens: "load", "click", "end", "tick"
    std::string_view control;  // to what; empty for the load of the window itself
    int elements;              // of an array of controls, how many; 0 for a single control
    bool scripted;             // may stand in a trace script: not a tick, which the timers make
};

// The table of events, a row per kind in the order of EventKind.
extern const std::array<EventName, eventKindCount> eventNames;

const EventName& nameRow(EventKind kind);
// The call of the handler: "load", "image1Click(5)", "timer1Tick(0)".
std::string handlerCall(Event event);
// What happened, as the trace shows it: "load", "click Image1(5)", "tick Timer1(0)".
std::string eventText(Event event);
// The same as blank-separated words, as a trace script names it: "click Image1 5".
std::string eventWords(Event event);

// Hands `event` to its handler. Every deliverer of events goes through here or deliverTick.
void deliver(GameEvents& game, Event event);

// The tick of `timer` as an event: Timer1(slot) is Timer1Tick with the slot.
Event tickOf(Timer timer);

// Hands a tick of `timer` to its handler: Timer1(slot) to timer1Tick(slot), each single timer to
// its own. Every deliverer of ticks goes through here, so a timer is mapped in one place.
void deliverTick(GameEvents& game, Timer timer);

} // namespace brindova
