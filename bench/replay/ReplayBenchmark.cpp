// Replay verifications per second on one core, in the same run as the anchor of whole headless
// games (bench/sim/WholeGameBenchmark.cpp, compiled into this program too): a log's verdict from
// the log as the server holds it after reading, and from its JSON text as it arrives.
#include "replay/GameLogJson.h"
#include "replay/HeadlessPlayer.h"
#include "replay/LogVerifier.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace brindova::replay {
namespace {

// Sixteen genuine games of different seeds and players, so that no one game's shape is measured.
struct Logs {
    std::vector<GameLog> logs;
    std::vector<std::string> texts;
    std::vector<SessionTiming> timings;
    double events = 0;

    Logs()
    {
        for (std::uint64_t game = 0; game < 16; ++game) {
            GameLog log = playHeadlessGame(0x9e37'79b9'7f4a'7c15 * (game + 1), game);
            const auto length = static_cast<std::int64_t>(log.lengthMilliseconds());
            timings.push_back({0, length + 3'000, {}});
            texts.push_back(gameLogJson(log));
            events += static_cast<double>(log.events.size());
            logs.push_back(std::move(log));
        }
        events /= static_cast<double>(logs.size());
    }
};

const Logs& logs()
{
    static const Logs made;
    return made;
}

void BM_VerifyLog(benchmark::State& state)
{
    const Logs& made = logs();
    std::size_t next = 0;
    for (auto _ : state) {
        const GameLog& log = made.logs[next];
        const Verdict verdict = verifyLog(log, log.seed, made.timings[next]);
        if (!verdict.verified())
            throw std::logic_error("a genuine log was refused: " + verdict.detail);
        benchmark::DoNotOptimize(verdict.score);
        next = (next + 1) % made.logs.size();
    }
    state.counters["logs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["events/log"] = made.events;
}
BENCHMARK(BM_VerifyLog)->Unit(benchmark::kMicrosecond);

void BM_ReadAndVerifyLog(benchmark::State& state)
{
    const Logs& made = logs();
    std::size_t next = 0;
    double bytes = 0;
    for (auto _ : state) {
        const std::string& text = made.texts[next];
        const LogReading reading = readGameLog(text);
        if (!reading)
            throw std::logic_error("a genuine log was not read: " + reading.detail);
        const Verdict verdict = verifyLog(*reading.log, reading.log->seed, made.timings[next]);
        if (!verdict.verified())
            throw std::logic_error("a genuine log was refused: " + verdict.detail);
        benchmark::DoNotOptimize(verdict.score);
        bytes += static_cast<double>(text.size());
        next = (next + 1) % made.logs.size();
    }
    state.counters["logs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes/log"] = bytes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadAndVerifyLog)->Unit(benchmark::kMicrosecond);

// The same sixteen games played again on the virtual clock, their logs recorded: the replay's own
// games, where the anchor's player plays games of its own.
void BM_PlayHeadlessGame(benchmark::State& state)
{
    std::uint64_t game = 0;
    double events = 0;
    for (auto _ : state) {
        const GameLog log = playHeadlessGame(0x9e37'79b9'7f4a'7c15 * (game + 1), game);
        events += static_cast<double>(log.events.size());
        benchmark::DoNotOptimize(log.result);
        game = (game + 1) % 16;
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["events/game"] = events / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayHeadlessGame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brindova::replay
