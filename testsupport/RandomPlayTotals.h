#pragma once

#include "testsupport/RandomPlayer.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>

namespace brindova {

// The figures of many random games: how much was played, and how much of the game it reached.
struct RandomPlayTotals {
    std::int64_t games = 0;
    std::int64_t cleanGames = 0;
    std::int64_t events = 0;
    std::int64_t playerActions = 0;
    std::int64_t actionsRefused = 0;
    std::int64_t burstClicks = 0;
    std::array<std::int64_t, eventKindCount> delivered{};  // by the kind of their event
    std::int64_t rounds = 0;
    std::int64_t roundsWon = 0;
    int mostRounds = 0;
    std::int64_t gamesWithSixFigures = 0;       // games that reached round 12
    std::array<std::int64_t, roundStateCount> gameOverIn{};  // by the round state at game over
    std::int64_t virtualMilliseconds = 0;
    std::optional<std::uint64_t> firstFailedSeed;

    void add(const RandomGame& game);
};

// A few lines of figures for a person to read.
std::ostream& operator<<(std::ostream& out, const RandomPlayTotals& totals);

} // namespace brindova
