/*
 * Adds up the figures of many random games and prints them for a person to read. add folds one
 * RandomGame into the running totals, and operator<< turns the totals into five lines of counts
 * and one of virtual hours.
 */
#include "testsupport/RandomPlayTotals.h"

#include <algorithm>
#include <ostream>

namespace brindova {

void RandomPlayTotals::add(const RandomGame& game)
{
    ++games;
    // A game is clean only when it has no violations. Only the first failing game added sets
    // firstFailedSeed, so later failures keep the earlier seed.
    if (game.violations.empty())
        ++cleanGames;
    else if (!firstFailedSeed)
        firstFailedSeed = game.seed;
    events += game.events;
    playerActions += game.playerActions;
    actionsRefused += game.actionsRefused;
    burstClicks += game.burstClicks;
    for (std::size_t kind = 0; kind < delivered.size(); ++kind)
        delivered[kind] += game.delivered[kind];
    rounds += game.rounds;
    // The game's score is added here; the score is the count parsed from the trueans caption.
    roundsWon += game.score;
    mostRounds = std::max(mostRounds, game.rounds);
    // A game that reached round 12 or later counts once toward gamesWithSixFigures.
    if (game.rounds >= 12)
        ++gamesWithSixFigures;
    if (game.roundStateAtGameOver)
        ++gameOverIn[static_cast<std::size_t>(*game.roundStateAtGameOver)];
    virtualMilliseconds += game.virtualMilliseconds;
}

std::ostream& operator<<(std::ostream& out, const RandomPlayTotals& totals)
{
    const auto delivered = [&](EventKind kind) { return totals.delivered[static_cast<std::size_t>(kind)]; };
    out << totals.games << " random games, " << totals.cleanGames << " clean; " << totals.events
        << " events delivered to the game core, timer ticks included\n"
        << totals.playerActions << " player actions tried, " << totals.actionsRefused
        << " of them on controls hidden or covered; " << totals.burstClicks << " clicks within the millisecond of the one before\n"
        << "let through: " << delivered(EventKind::Label4Click) << " SKIP, " << delivered(EventKind::Command1Click)
        << " Question button, " << delivered(EventKind::Image1Click) << " answer images, "
        << delivered(EventKind::MediaPlayer1EndOfStream) << " ends of the intro video\n"
        << totals.rounds << " rounds, " << totals.roundsWon << " won; at most " << totals.mostRounds << " in a game; "
        << totals.gamesWithSixFigures << " games reached six figures\n"
        << "game over while the round was revealing " << totals.gameOverIn[0] << ", ready " << totals.gameOverIn[1]
        << ", hiding " << totals.gameOverIn[2] << ", answering " << totals.gameOverIn[3] << ", in the pause "
        << totals.gameOverIn[4] << "\n"
        << static_cast<double>(totals.virtualMilliseconds) / 3'600'000.0 << " hours of virtual time\n";
    return out;
}

} // namespace brindova
