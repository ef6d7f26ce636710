// The game's vocabulary, as the page reads it: the names of the controls, labels, timers and
// players, which event a control's click and a timer's tick make (by the core's one table of
// events and its tickOf, as the desktop window maps them), the files the players play, the
// longest interval, and the rules both windows share for the keys, the focus, a fault's text and
// the intro's watchdog. The page keeps no copy of any of them: adding a timer, a control or a
// sound to the core changes no script of the page.
#include "core/Controls.h"
#include "core/FigureCode.h"
#include "core/GameEvents.h"
#include "KeyNames.h"
#include "core/MediaPlayers.h"
#include "layout/IntroWatchdog.h"
#include "layout/KeyRules.h"
#include "layout/MediaLevels.h"
#include "layout/PlayerTexts.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace brindova::web {

using emscripten::val;

namespace {

val text(std::string_view value)
{
    return val(std::string(value));
}

template <class Name, int count>
val namesOf()
{
    val names = val::array();
    for (int index = 0; index < count; ++index)
        names.call<void>("push", text(nameOf(static_cast<Name>(index))));
    return names;
}

// An event by the name of its handler, and its index; a control a player clicks, with its elements.
struct PageEvent {
    std::string event;
    int index = 0;
};

struct Clickable {
    std::string control;
    int elements = 0;
};

val eventObject(Event event)
{
    return val(PageEvent{std::string(nameRow(event.kind).handler), event.index});
}

// The controls a player clicks, each with the event its click makes, from the core's table.
val clickable()
{
    val controls = val::array();
    for (const EventName& row : eventNames) {
        if (row.verb != "click")
            continue;
        controls.call<void>("push", Clickable{std::string(row.control), row.elements});
    }
    return controls;
}

val vocabulary()
{
    val sounds = val::array();
    for (std::string_view sound : gameSounds)
        sounds.call<void>("push", text(sound));
    val events = val::array();
    for (const EventName& row : eventNames)
        events.call<void>("push", text(row.handler));
    val words = val::object();
    words.set("events", events);
    words.set("controls", namesOf<Control, controlCount>());
    words.set("labels", namesOf<Label, labelCount>());
    words.set("timers", namesOf<Timer, timerCount>());
    words.set("players", namesOf<Player, playerCount>());
    words.set("clickable", clickable());
    words.set("maxTimerInterval", maxTimerInterval);
    words.set("figureFrames", frameCount);
    words.set("sounds", sounds);
    words.set("firstFocused", layout::firstFocused);
    return words;
}

// The event a click on `control` (element `index` of an array) makes, or null for a control (or
// element) that takes no click.
val clickEvent(std::string control, int index)
{
    for (const EventName& row : eventNames)
        if (row.verb == "click" && row.control == control && index >= 0 && index < std::max(row.elements, 1))
            return eventObject({row.kind, index});
    return val::null();
}

// The event a tick of the timer named `timer` ("Timer1(3)") makes, by the core's tickOf; null for
// no timer.
val tickEvent(std::string timer)
{
    for (int index = 0; index < timerCount; ++index)
        if (nameOf(static_cast<Timer>(index)) == timer)
            return eventObject(tickOf(static_cast<Timer>(index)));
    return val::null();
}

// What happened, as the headless game's trace shows it ("click Image1(5)"), for an event named by
// its handler; empty for no event.
std::string eventText(std::string event, int index)
{
    for (const EventName& row : eventNames)
        if (row.handler == event)
            return brindova::eventText({row.kind, index});
    return {};
}

val clickAction(std::string_view control, int index)
{
    val action = val::object();
    action.set("action", std::string("click"));
    action.set("control", text(control));
    action.set("index", index);
    return action;
}

// What a key does now, given the answer image in the focus frame and the page's answer to whether
// a click at the middle of a control (and element) would land on it: a click on a control, as the
// mouse makes it; the frame moved to another image; taken with nothing to do; or passed on.
val keyAction(std::string key, bool modified, bool repeated, int focused, val reachable)
{
    const layout::Key pressed = keyNamed(key);
    const auto reaches = [&](std::string_view control, int index) {
        return reachable(text(control), index).as<bool>();
    };
    const layout::Reachable now{reaches(layout::skipControl, 0), reaches(layout::questionControl, 0),
                                reaches(layout::answerControl, focused)};
    val action = val::object();
    switch (layout::respond(pressed, modified, repeated, now, layout::Host::page)) {
    case layout::KeyResponse::pass: action.set("action", std::string("pass")); return action;
    case layout::KeyResponse::take: action.set("action", std::string("take")); return action;
    case layout::KeyResponse::clickSkip: return clickAction(layout::skipControl, 0);
    case layout::KeyResponse::clickQuestion: return clickAction(layout::questionControl, 0);
    case layout::KeyResponse::clickFocusedImage: return clickAction(layout::answerControl, focused);
    case layout::KeyResponse::moveFocus:
        action.set("action", std::string("moveFocus"));
        action.set("focused", layout::movedFocus(focused, pressed));
        return action;
    }
    action.set("action", std::string("pass"));
    return action;
}

std::string focusChange(std::string control, bool shown)
{
    switch (layout::focusChange(control, shown)) {
    case layout::FocusChange::none: return "none";
    case layout::FocusChange::leave: return "leave";
    case layout::FocusChange::keepInsidePanel: return "keepInsidePanel";
    case layout::FocusChange::offerResultCode: return "offerResultCode";
    case layout::FocusChange::firstImage: return "firstImage";
    case layout::FocusChange::takeIfReachable: return "takeIfReachable";
    }
    return "none";
}

// The player's text for an error the page's own side raised, as the desktop words one it did not
// foresee: «непредвиденная ошибка (…)».
std::string faultForPlayer(std::string message)
{
    return layout::describedForPlayer(std::runtime_error(message));
}

// The intro's watchdog with the desktop's rules and limits, on the page's clock in milliseconds.
class PageIntroWatchdog {
public:
    PageIntroWatchdog()
        : m_watchdog(std::chrono::milliseconds(layout::introStallLimitMilliseconds),
                     std::chrono::milliseconds(layout::introOverrunLimitMilliseconds))
    {
    }

    void start(double now) { m_watchdog.start(at(now)); }
    void progressed(double now) { m_watchdog.progressed(at(now)); }
    void setLength(double lengthMs, int plays) { m_watchdog.setLength(length(lengthMs), plays); }
    void setStatedLength(double lengthMs) { m_watchdog.setStatedLength(length(lengthMs)); }
    val fault(double now) const
    {
        const auto why = m_watchdog.fault(at(now));
        return why ? val(*why) : val::null();
    }

private:
    static std::chrono::milliseconds at(double now) { return std::chrono::milliseconds(std::llround(now)); }
    // A length not known (NaN, infinite, none) is 0, as the desktop's player reports it.
    static std::chrono::milliseconds length(double lengthMs)
    {
        return std::chrono::milliseconds(std::isfinite(lengthMs) && lengthMs > 0 ? std::llround(lengthMs) : 0);
    }

    layout::IntroWatchdog m_watchdog;
};

} // namespace

} // namespace brindova::web

EMSCRIPTEN_BINDINGS(brindova_vocabulary)
{
    using namespace brindova::web;
    // The objects handed over whole, each declared once, here (brindova-web.d.ts declares them
    // for the page, and web_vocabulary checks the two against each other).
    emscripten::value_object<PageEvent>("GameEvent").field("event", &PageEvent::event).field("index", &PageEvent::index);
    emscripten::value_object<Clickable>("Clickable").field("control", &Clickable::control).field("elements", &Clickable::elements);
    emscripten::function("vocabulary", &vocabulary);
    emscripten::function("clickEvent", &clickEvent);
    emscripten::function("tickEvent", &tickEvent);
    emscripten::function("eventText", &eventText);
    emscripten::function("keyAction", &keyAction);
    emscripten::function("focusChange", &focusChange);
    emscripten::function("faultForPlayer", &faultForPlayer);
    emscripten::class_<PageIntroWatchdog>("IntroWatchdog")
        .constructor<>()
        .function("start", &PageIntroWatchdog::start)
        .function("progressed", &PageIntroWatchdog::progressed)
        .function("setLength", &PageIntroWatchdog::setLength)
        .function("setStatedLength", &PageIntroWatchdog::setStatedLength)
        .function("fault", &PageIntroWatchdog::fault);
}
