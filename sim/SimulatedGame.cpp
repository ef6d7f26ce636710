/*
 * Runs the game core against recording substitutes on a virtual clock, and turns script commands
 * into events, clock steps and service requests. The constructor gives one shared record to the
 * window, the players and the traced random source, so their operations land in a single order.
 * Intervals set on the window go to the virtual timers, and each tick comes back through deliver
 * as the matching tick event. execute checks canDeliver first, so a refused command changes
 * nothing. An observer, when one is given, sees every event, operation and made code.
 */
#include "sim/SimulatedGame.h"

#include "sim/SimulationObserver.h"


namespace brindova {

SimulatedGame::SimulatedGame(ResultCoderFactory& resultCoders, SimulationObserver* observer)
    : m_observer(observer)
    , m_timers([this](Timer timer) { deliver(tickOf(timer)); })
    , m_window(m_record, [this](Timer timer, int milliseconds) { m_timers.setInterval(timer, milliseconds); })
    , m_players(m_record)
    , m_timeOfDay(m_timers)
    , m_tracedRandomSource(m_randomSource, m_record)
    , m_resultCoders(resultCoders,
                     [this](const std::string& text, const std::string& code) {
                         if (m_observer)
                             m_observer->onMakeCode(text, code);
                     })
    , m_core(GameServices{m_window, m_players, m_resultCoders, m_timeOfDay, m_tracedRandomSource})
{
    // Room for a whole game of 90 seconds, so the record does not grow while it plays.
    m_record.reserve(4096);
    // The listener is set only when there is an observer; without one, the record just stores.
    if (m_observer)
        m_record.setListener([this](const RecordedOperation& operation) { m_observer->onOperation(operation); });
}

bool SimulatedGame::canDeliver(const ScriptCommand& command) const
{
    // Non-event commands (wait, clock, state, fail) are always accepted here.
    if (command.kind != ScriptCommand::Kind::Event)
        return true;
    switch (command.event.kind) {
    // The window is loaded once, before anyone can see or click it.
    case EventKind::Load: return !m_loaded;
    case EventKind::Label4Click: return m_loaded && m_window.canClickLabel4();
    case EventKind::Command1Click: return m_loaded && m_window.canClickCommand1();
    case EventKind::Image1Click: return m_loaded && m_window.canClickImage1(command.event.index);
    case EventKind::MediaPlayer1EndOfStream: return m_loaded && m_players.canEndStream(Player::MediaPlayer1);
    // Ticks come from the virtual timers alone.
    case EventKind::Timer1Tick:
    case EventKind::Timer2Tick:
    case EventKind::Timer3Tick:
    case EventKind::Timer4Tick:
    // A tick named in a script is refused; ticks reach the core only when the virtual timers fire
    // them from advance.
    case EventKind::Timer5Tick: return false;
    }
    // Reached only for an event kind outside the listed cases.
    return false;
}

bool SimulatedGame::execute(const ScriptCommand& command)
{
    if (!canDeliver(command))
        return false;
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
    case Kind::Event:
        // Set before delivery, so any later Load is refused by canDeliver.
        if (command.event.kind == EventKind::Load)
            m_loaded = true;
        // The player is told its file played to its end before the core gets the event.
        if (command.event.kind == EventKind::MediaPlayer1EndOfStream)
            m_players.streamEnded(Player::MediaPlayer1);
        deliver(command.event);
        break;
    case Kind::Wait:
        // Every tick that falls due in this wait is delivered inside advance, through the tick
        // handler given in the constructor.
        m_timers.advance(command.milliseconds);
        break;
    case Kind::Clock:
        m_timeOfDay.set(command.seconds);
        break;
    case Kind::FailMakeCode:
        m_resultCoders.failNextCall();
        break;
    // The caller writes the state; here the command is accepted and does nothing.
    case Kind::State:
        break;
    }
    return true;
}

void SimulatedGame::deliver(Event event)
{
    if (m_observer)
        m_observer->onEvent(event);
    // Qualified so that it calls the namespace-level deliver rather than this member.
    brindova::deliver(m_core, event);
}

} // namespace brindova
