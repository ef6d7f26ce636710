// Calls of `question` per second, with four, five and six figures a round, against the
// recording window and players, their record emptied as it fills.
#include "core/GameCore.h"
#include "core/MixingRandomSource.h"
#include "sim/OperationRecord.h"
#include "sim/RecordingPlayers.h"
#include "sim/RecordingWindow.h"

#include <benchmark/benchmark.h>

namespace brindova {
namespace {

class FixedTimeOfDay : public TimeOfDay {
public:
    double secondsSinceMidnight() override { return 36000.25; }
};

class NoCoders : public ResultCoderFactory {
public:
    std::unique_ptr<ResultCoder> create() override { return nullptr; }
};

void BM_question(benchmark::State& state)
{
    OperationRecord record;
    RecordingWindow window(record);
    RecordingPlayers players(record);
    FixedTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    NoCoders coders;
    GameCore core(GameServices{window, players, coders, timeOfDay, randomSource});
    core.load();
    core.label4Click();
    for (int tick = 0; tick < 4; ++tick)
        core.timer4Tick();  // the fourth starts the game with four figures a round
    while (core.state().figureCount < state.range(0))
        core.timer3Tick();  // round advance: five figures from round 5, six from round 12

    for (auto _ : state) {
        core.question();
        benchmark::DoNotOptimize(core.state().questionText.data());
        if (record.size() > 4096)
            record.clear();
    }
    state.counters["questions/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_question)->ArgName("figureCount")->Arg(4)->Arg(5)->Arg(6);

} // namespace
} // namespace brindova
