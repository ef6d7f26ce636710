// How long the window's start-up spends on the picture store: decoding the sixteen pictures at
// both densities, dimming frames 1 to 4 and scaling the answer images.
//
//   QT_QPA_PLATFORM=offscreen build/bench/artwork/bench_figure_store

#include "window/figures/FigureStore.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The store takes some 23 MB; on machines where touching fresh memory is slow (virtual machines
// especially) the page faults are a good part of the time, so they are counted too.
// The argument is the highest device pixel ratio of the screens: 1 prepares the normal set only,
// 2 the double-density set as well.
void loadAndPrepareEveryFrame(benchmark::State& state)
{
    const long faultsBefore = minorPageFaults();
    for (auto _ : state) {
        brindova::FigureStore store(qreal(state.range(0)));
        benchmark::DoNotOptimize(&store);
    }
    state.counters["page_faults"] = benchmark::Counter(double(minorPageFaults() - faultsBefore),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(loadAndPrepareEveryFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
