// Whole simulated 90-second games per second: intro skipped, countdown, rounds answered by a
// player who reads the keys (wins and losses), game over with the result code.
#include "core/ResultCoder.h"
#include "testsupport/RecordingResultCoders.h"
#include "sim/SimulatedGame.h"
#include "testsupport/TestPlayer.h"
#include "testsupport/WholeGames.h"
#include "sim/TraceSession.h"

#include <benchmark/benchmark.h>

#include <ostream>

namespace brindova {
namespace {

void BM_WholeGame(benchmark::State& state)
{
    test::RecordingResultCoders resultCoders;
    const TestPlayer::Habits habits = answeringPlayer();
    std::int64_t rounds = 0;
    for (auto _ : state) {
        SimulatedGame game(resultCoders);
        TestPlayer player(game, [&](const ScriptCommand& command) { game.execute(command); });
        player.playWholeGame(habits);
        rounds += game.state().roundNo;
        benchmark::DoNotOptimize(game.window().text1());
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rounds/game"] = static_cast<double>(rounds) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMicrosecond);

// The same games as brindova-trace plays them: every command through the session, every item
// of the trace formatted.
void BM_WholeGameTraced(benchmark::State& state)
{
    test::RecordingResultCoders resultCoders;
    const TestPlayer::Habits habits = answeringPlayer();
    NullBuffer nothing;
    std::ostream out(&nothing);
    for (auto _ : state) {
        TraceSession session(out, resultCoders);
        TestPlayer player(session.game(), [&](const ScriptCommand& command) { session.handle(command); });
        player.playWholeGame(habits);
        benchmark::DoNotOptimize(session.game().window().text1());
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeGameTraced)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brindova
