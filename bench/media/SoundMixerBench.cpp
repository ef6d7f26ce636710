// The sound mix as the sound stream's thread pulls it, one server request at a time (882 frames,
// 20 ms), with the heartbeat looping on one voice and a sound repeating on the other, beside an
// anchor: the same frames summed and scaled by a bare loop into buffers made beforehand. Counts
// the heap allocations each request makes, which a thread that asks for real-time priority should
// not make at all.
//
//   build/bench/media/bench_sound_mixer --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "media/SoundClip.h"
#include "media/SoundMixer.h"
#include "testsupport/HeapAllocations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brindova {
namespace {

constexpr std::size_t requestFrames = 882;
constexpr double gain = 0.7;

// A clip of `frames` frames named as the game's files are, its samples a slow ramp.
std::shared_ptr<const SoundClip> clip(const std::string& name, std::size_t frames)
{
    auto made = std::make_shared<SoundClip>();
    made->name = name;
    made->samples.resize(frames * SoundClip::channelCount);
    for (std::size_t i = 0; i < made->samples.size(); ++i)
        made->samples[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    return made;
}

void reportAllocations(benchmark::State& state, std::uint64_t before)
{
    state.counters["allocations/request"] = benchmark::Counter(
        static_cast<double>(test::heapAllocations() - before) / static_cast<double>(state.iterations()));
}

void renderWhileLooping(benchmark::State& state, bool observed)
{
    SoundMixer mixer(gain);
    std::uint64_t starts = 0;
    if (observed)
        mixer.setStartObserver([&starts](Player, const std::string&) { ++starts; });
    mixer.play(Player::mp2, clip("heart.mp3", 44100));
    mixer.setPlayCount(Player::mp2, 0);
    mixer.play(Player::mp, clip("correct.mp3", 4410));
    mixer.setPlayCount(Player::mp, 0);
    std::vector<std::int16_t> out(requestFrames * SoundClip::channelCount);
    const std::uint64_t before = test::heapAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(mixer.render(out.data(), requestFrames));
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
    benchmark::DoNotOptimize(starts);
}

void BM_renderWhileLooping(benchmark::State& state)
{
    renderWhileLooping(state, false);
}
BENCHMARK(BM_renderWhileLooping);

// As when the media trace is on: an observer told of every clip's start.
void BM_renderWhileLoopingObserved(benchmark::State& state)
{
    renderWhileLooping(state, true);
}
BENCHMARK(BM_renderWhileLoopingObserved);

// The anchor: the same two voices summed and scaled to 16 bits by a bare loop.
void BM_bareMixAnchor(benchmark::State& state)
{
    const auto heart = clip("heart.mp3", 44100);
    const auto sound = clip("correct.mp3", 4410);
    std::vector<std::int32_t> mix(requestFrames * SoundClip::channelCount);
    std::vector<std::int16_t> out(mix.size());
    std::size_t heartAt = 0;
    std::size_t soundAt = 0;
    const std::uint64_t before = test::heapAllocations();
    for (auto _ : state) {
        for (std::size_t i = 0; i < mix.size(); ++i) {
            mix[i] = heart->samples[heartAt] + sound->samples[soundAt];
            heartAt = (heartAt + 1) % heart->samples.size();
            soundAt = (soundAt + 1) % sound->samples.size();
        }
        for (std::size_t i = 0; i < mix.size(); ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(std::round(mix[i] * gain), -32768.0, 32767.0));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_bareMixAnchor);

} // namespace
} // namespace brindova

BENCHMARK_MAIN();
