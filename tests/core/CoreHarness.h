#pragma once

#include "core/GameContext.h"
#include "core/RandomSource.h"
#include "sim/RecordedOperations.h"
#include "sim/RecordingPlayers.h"
#include "sim/RecordingWindow.h"
#include "testsupport/FixedTimeOfDay.h"
#include "testsupport/RecordingResultCoders.h"

#include <deque>
#include <vector>

namespace brindova::test {

// Hands out the draws a test scripts, as (value, n) pairs, and records each reseed in order with
// the window's and the players' operations.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(RecordedOperations& record) : m_record(record) {}

    void feed(std::initializer_list<std::pair<int, int>> draws);
    double nextUniform() override;
    void reseed(float secondsSinceMidnight) override;
    bool exhausted() const { return m_values.empty(); }

private:
    RecordedOperations& m_record;
    std::deque<double> m_values;
};

// The recording window and players, the scripted draws, the tests' time of day and result coder,
// with a game state and context for testing one part of the core alone.
struct CoreHarness {
    GameContext context() { return {state, window, players, gameRandom}; }
    // The operations recorded since the last call, and a clean slate.
    std::vector<RecordedOperation> take() { return record.take(); }

    RecordedOperations record;
    RecordingWindow window{record};
    RecordingPlayers players{record};
    ScriptedRandom random{record};
    FixedTimeOfDay timeOfDay;
    RecordingResultCoders coders;
    GameState state;
    GameRandom gameRandom{random, timeOfDay};
};

} // namespace brindova::test
