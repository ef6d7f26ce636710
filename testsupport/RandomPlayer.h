#pragma once

#include "testsupport/GameInvariants.h"

#include "sim/ScriptCommand.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindova {

// One random game as it went.
struct RandomGame {
    std::uint64_t seed = 0;
    // Broken invariants, or the error of a game that failed; empty for a clean game.
    std::vector<std::string> violations;
    // Every command of the game, to replay it with brindova-trace.
    std::vector<ScriptCommand> script;

    std::int64_t events = 0;           // events delivered to the game core, timer ticks included
    std::int64_t playerActions = 0;    // clicks and ends of the video tried
    std::int64_t actionsRefused = 0;   // of them, those the window would not have let through
    std::int64_t burstClicks = 0;      // clicks that came in the same millisecond as the one before
    // Actions let through, by the kind of their event.
    std::array<std::int64_t, eventKindCount> delivered{};
    int rounds = 0;
    int score = 0;
    std::optional<RoundState> roundStateAtGameOver;
    std::int64_t virtualMilliseconds = 0;
};

// Plays one game of random events from its seed: a load, then clicks on "SKIP", the Question
// button and all sixteen answer images whether they are shown, hidden or covered, ends of the
// intro video, bursts of clicks within one millisecond, short and long waits and waits up to the
// edge of the next timer tick, each game with habits of its own (quick or slow, careful or blind);
// then an hour past game over with more clicks. The game's invariants are checked after every
// event. The same seed plays the same game.
RandomGame playRandomGame(std::uint64_t seed);

} // namespace brindova
