// Rounds made per second by the round generator, with four, five and six figures a round,
// against the recording window and players, their record emptied as it fills.
#include "core/GameRandom.h"
#include "core/RoundGenerator.h"
#include "core/MixingRandomSource.h"
#include "sim/RecordedOperations.h"
#include "sim/RecordingPlayers.h"
#include "sim/RecordingWindow.h"
#include "testsupport/FixedTimeOfDay.h"

#include <benchmark/benchmark.h>

namespace brindova {
namespace {

void BM_question(benchmark::State& state)
{
    RecordedOperations record;
    RecordingWindow window(record);
    RecordingPlayers players(record);
    test::FixedTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    GameRandom random(randomSource, timeOfDay);
    GameState game;
    game.roundNo = 1;
    game.figureCount = static_cast<std::int16_t>(state.range(0));
    RoundGenerator rounds(GameContext{game, window, players, random});

    for (auto _ : state) {
        rounds.question();
        benchmark::DoNotOptimize(game.questionText.data());
        if (record.size() > 4096)
            record.clear();
    }
    state.counters["questions/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_question)->ArgName("figureCount")->Arg(4)->Arg(5)->Arg(6);

} // namespace
} // namespace brindova
