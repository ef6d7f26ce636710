#pragma once

#include "core/GameState.h"
#include "sim/RecordingWindow.h"
#include "sim/SimulationObserver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindova {

class SimulatedGame;

// Where the round stood when the clock ran out.
enum class RoundState { Revealing, Ready, Hiding, Answering, Pause };
inline constexpr int roundStateCount = 5;

// What must hold after every event of a game, whatever the player does: the state in its ranges,
// the keys well formed, at most one round timer running, the score and the clock moving only the
// way the rules move them, and exactly one game over whose result nothing changes afterwards.
// It watches a simulated game (it is the game's observer and checks before every event) and can
// be handed any state and window to check directly.
class GameInvariants : public SimulationObserver {
public:
    // The game to check before each of its events.
    void watch(const SimulatedGame& game) { m_game = &game; }

    // Checks the state and the window as they are after an event, against each other and against
    // what they were at the last check.
    void check(const GameState& state, const RecordingWindow& window);
    // Checks what must hold once the game has been left alone long after game over: the result
    // made once and shown, every timer stopped. `decodedText` is the text the shown code carries.
    void checkFinished(const RecordingWindow& window, const std::string& decodedText);

    void onEvent(Event event) override;
    void onOperation(const RecordedOperation& operation) override;
    void onMakeCode(const std::string& text, const std::string& code) override;

    // Every broken invariant, each naming the event after which it was found.
    const std::vector<std::string>& violations() const { return m_violations; }
    bool over() const { return m_over; }
    std::int64_t eventsSeen() const { return m_events; }
    // The result text handed to the coder, once the game is over.
    const std::optional<std::string>& resultText() const { return m_resultText; }
    // Where the round stood at game over.
    std::optional<RoundState> roundStateAtGameOver() const { return m_roundStateAtGameOver; }

private:
    void violated(const std::string& what);
    void checkCaptions(const GameState& state, const RecordingWindow& window);
    void checkRound(const GameState& state);
    void checkTimers(const GameState& state, const RecordingWindow& window);
    void checkResult(const RecordingWindow& window);

    const SimulatedGame* m_game = nullptr;
    std::vector<std::string> m_violations;
    std::optional<Event> m_lastEvent;
    std::int64_t m_events = 0;

    // What the last check saw.
    int m_secondsLeft = 90;
    int m_score = 0;
    int m_roundNo = 0;

    bool m_over = false;
    int m_makeCodes = 0;
    int m_textsSet = 0;
    std::optional<std::string> m_resultText;
    std::optional<RoundState> m_roundStateAtGameOver;
};

} // namespace brindova
