#include "sim/SimulatedGame.h"

#include "sim/SimulationObserver.h"

#include <string>

namespace brindova {

SimulatedGame::SimulatedGame(ResultCoderFactory& resultCoders, SimulationObserver* observer)
    : m_observer(observer)
    , m_timers([this](Timer timer) { deliverTick(timer); })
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
    if (m_observer)
        m_record.setListener([this](const RecordedOperation& operation) { m_observer->onOperation(operation); });
}

bool SimulatedGame::canDeliver(const ScriptCommand& command) const
{
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
    // The window is loaded once, before anyone can see or click it.
    case Kind::Load: return !m_loaded;
    case Kind::ClickLabel4: return m_loaded && m_window.canClickLabel4();
    case Kind::ClickCommand1: return m_loaded && m_window.canClickCommand1();
    case Kind::ClickImage1: return m_loaded && m_window.canClickImage1(command.image);
    case Kind::EndMediaPlayer1: return m_loaded && m_players.canEndStream(Player::MediaPlayer1);
    case Kind::Wait:
    case Kind::State:
    case Kind::Clock:
    case Kind::FailMakeCode: return true;
    }
    return false;
}

bool SimulatedGame::execute(const ScriptCommand& command)
{
    if (!canDeliver(command))
        return false;
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
    case Kind::Load:
        m_loaded = true;
        announce("load");
        m_core.load();
        break;
    case Kind::ClickLabel4:
        announce("click Label4");
        m_core.label4Click();
        break;
    case Kind::ClickCommand1:
        announce("click Command1");
        m_core.command1Click();
        break;
    case Kind::ClickImage1:
        if (m_observer)
            announce("click Image1(" + std::to_string(command.image) + ")");
        m_core.image1Click(command.image);
        break;
    case Kind::EndMediaPlayer1:
        m_players.streamEnded(Player::MediaPlayer1);
        announce("end MediaPlayer1");
        m_core.mediaPlayer1EndOfStream(0);
        break;
    case Kind::Wait:
        m_timers.advance(command.milliseconds);
        break;
    case Kind::Clock:
        m_timeOfDay.set(command.seconds);
        break;
    case Kind::FailMakeCode:
        m_resultCoders.failNextCall();
        break;
    case Kind::State:
        break;
    }
    return true;
}

void SimulatedGame::deliverTick(Timer timer)
{
    if (m_observer)
        announce("tick " + std::string(nameOf(timer)));
    brindova::deliverTick(m_core, timer);
}

void SimulatedGame::announce(std::string_view event)
{
    if (m_observer)
        m_observer->onEvent(event);
}

} // namespace brindova
