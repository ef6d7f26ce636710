// How long making and reading a code takes: a game result, and the longest text a code holds.
#include "resultcoder/Coder.h"
#include "resultcoder/Decoding.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using namespace brindova::resultcoder;

constexpr std::chrono::sys_days playDay = std::chrono::year{2025} / std::chrono::March / 14;

Key benchKey()
{
    std::array<unsigned char, Key::size> bytes{};
    bytes.fill(0x5A);
    return Key(bytes);
}

std::string textOfLength(std::int64_t length)
{
    return length == 0 ? std::string("p: 12 20") : std::string(static_cast<std::size_t>(length), 'q');
}

void makeCode(benchmark::State& state)
{
    Coder coder(benchKey(), playDay);
    const std::string text = textOfLength(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(coder.MakeCode(text));
}

void decodeCode(benchmark::State& state)
{
    const Key key = benchKey();
    const std::string code = Coder(key, playDay).MakeCode(textOfLength(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decode(code, key));
}

// The coder the game creates reads the key file on every code.
void makeCodeFromEnvironment(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Coder().MakeCode("p: 12 20"));
}

} // namespace

// Range 0 is the game result "p: 12 20"; otherwise a text of that many bytes.
BENCHMARK(makeCode)->Arg(0)->Arg(1024);
BENCHMARK(decodeCode)->Arg(0)->Arg(1024);
BENCHMARK(makeCodeFromEnvironment);
