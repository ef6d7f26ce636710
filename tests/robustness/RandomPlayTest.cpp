#include "testsupport/RandomPlayTotals.h"
#include "testsupport/RandomPlayer.h"

#include "core/ResultCoder.h"
#include "testsupport/RecordingResultCoders.h"
#include "sim/TraceSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace brindova {
namespace {

// BRINDOVA_RANDOM_GAMES sets how many games the run plays; brindova-random-play runs longer ones.
std::uint64_t gamesToPlay()
{
    const char* setting = std::getenv("BRINDOVA_RANDOM_GAMES");
    return setting && *setting ? std::stoull(setting) : 1000;
}

TEST(RandomPlayTest, SeededRandomGamesKeepEveryInvariant)
{
    RandomPlayTotals totals;
    const std::uint64_t games = gamesToPlay();
    for (std::uint64_t seed = 1; seed <= games; ++seed) {
        const RandomGame game = playRandomGame(seed);
        totals.add(game);
        ASSERT_TRUE(game.violations.empty()) << "seed " << seed << ": " << game.violations.front()
                                             << "\n(brindova-random-play --first-seed " << seed
                                             << " --games 1 writes its script)";
    }
    std::cout << totals;

    // The run is worth its figures only if it reached every corner of the game.
    // Every event a player can cause was let through (the load comes once a game, ticks from the timers).
    for (const EventName& event : eventNames) {
        if (event.scripted && event.kind != EventKind::Load) {
            EXPECT_GT(totals.delivered[static_cast<std::size_t>(event.kind)], 0) << "no " << event.handler << " was let through";
        }
    }
    EXPECT_GT(totals.actionsRefused, 0);
    EXPECT_GT(totals.burstClicks, 0);
    EXPECT_GT(totals.roundsWon, 0);
    EXPECT_GT(totals.gamesWithSixFigures, 0);
    for (std::size_t state = 0; state < totals.gameOverIn.size(); ++state)
        EXPECT_GT(totals.gameOverIn[state], 0) << "no game ended in round state " << state;
}

TEST(RandomPlayTest, SeedPlaysTheSameGameAgain)
{
    const RandomGame first = playRandomGame(42);
    const RandomGame again = playRandomGame(42);
    EXPECT_EQ(first.script, again.script);
    EXPECT_EQ(first.events, again.events);
    EXPECT_NE(first.script, playRandomGame(43).script);
}

// A random game's script is what brindova-trace gets to replay it; it must play there to the
// same end.
TEST(RandomPlayTest, ScriptOfARandomGameReplaysInTheTraceTool)
{
    const RandomGame game = playRandomGame(5);
    std::ostringstream trace;
    test::RecordingResultCoders resultCoders;
    TraceSession session(trace, resultCoders);
    for (const ScriptCommand& command : game.script)
        ASSERT_EQ(session.handleLine(command.text()), TraceSession::Outcome::Continue) << command.text();
    EXPECT_TRUE(session.game().window().isShown(Control::Text1));
    EXPECT_EQ(session.game().state().roundNo, game.rounds);
    EXPECT_EQ(session.game().window().text1(),
              test::RecordingResultCoders::codeOf("p: " + std::to_string(game.score) + " " + std::to_string(game.rounds)));
}

} // namespace
} // namespace brindova
