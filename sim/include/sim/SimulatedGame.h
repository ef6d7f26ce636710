#pragma once

#include "core/GameCore.h"
#include "core/MixingRandomSource.h"
#include "sim/RecordedOperations.h"
#include "sim/RecordingPlayers.h"
#include "sim/RecordingWindow.h"
#include "sim/ScriptCommand.h"
#include "sim/TracedRandomSource.h"
#include "sim/TracedResultCoders.h"
#include "sim/VirtualTimeOfDay.h"
#include "sim/VirtualTimers.h"

#include <cstdint>
#include <optional>

namespace brindova {

class SimulationObserver;

// The game core in the substitute window, on a virtual clock that starts at 0 ms with the time
// of day at ten in the morning. Events reach the core only when they could happen in the real
// window: once loaded, clicks only on controls a player could click, the end of the intro only
// while the video still plays.
class SimulatedGame {
public:
    explicit SimulatedGame(ResultCoderFactory& resultCoders, SimulationObserver* observer = nullptr);
    SimulatedGame(const SimulatedGame&) = delete;
    SimulatedGame& operator=(const SimulatedGame&) = delete;

    // Carries out a command; false when its event could not happen now and was not delivered.
    // `state` changes nothing here. An error of the core or of a service passes through.
    bool execute(const ScriptCommand& command);

    bool canDeliver(const ScriptCommand& command) const;

    const GameState& state() const { return m_core.state(); }
    const RecordingWindow& window() const { return m_window; }
    const RecordingPlayers& players() const { return m_players; }
    const RecordedOperations& record() const { return m_record; }
    std::int64_t now() const { return m_timers.now(); }
    std::optional<std::int64_t> nextTickTime() const { return m_timers.nextTickTime(); }
    bool loaded() const { return m_loaded; }

private:
    void deliver(Event event);

    SimulationObserver* m_observer;
    VirtualTimers m_timers;
    RecordedOperations m_record;
    RecordingWindow m_window;
    RecordingPlayers m_players;
    VirtualTimeOfDay m_timeOfDay;
    MixingRandomSource m_randomSource;
    TracedRandomSource m_tracedRandomSource;
    TracedResultCoders m_resultCoders;
    GameCore m_core;
    bool m_loaded = false;
};

} // namespace brindova
