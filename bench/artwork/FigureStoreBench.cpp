// How long the window's start-up spends on the picture store, at each highest pixel ratio; how
// long preparing every frame takes in all (start-up, then the frames the event loop prepares
// during the intro); and, as the anchor, decoding the sixteen normal pictures alone.
//
//   QT_QPA_PLATFORM=offscreen build/bench/artwork/bench_figure_store

#include "window/figures/FigureStore.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The store takes up to 23 MB; on machines where touching fresh memory is slow (virtual machines
// especially) the page faults are a good part of the time, so they are counted too.
// The argument is the highest device pixel ratio of the screens: 1 prepares the normal set only,
// 2 the double-density set as well.
void startUp(benchmark::State& state)
{
    const long faultsBefore = minorPageFaults();
    for (auto _ : state) {
        brindova::FigureStore store(qreal(state.range(0)));
        benchmark::DoNotOptimize(&store);
    }
    state.counters["page_faults"] = benchmark::Counter(double(minorPageFaults() - faultsBefore),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(startUp)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void startUpAndEveryFrame(benchmark::State& state)
{
    const qreal ratio = qreal(state.range(0));
    for (auto _ : state) {
        brindova::FigureStore store(ratio);
        for (const qreal density : {1.0, ratio})
            for (brindova::FigureCode code = 0; code < brindova::figureCodeCount; ++code)
                benchmark::DoNotOptimize(&store.frame(code, 5, density));
        benchmark::DoNotOptimize(&store);
    }
}
BENCHMARK(startUpAndEveryFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void decodeTheNormalPicturesAlone(benchmark::State& state)
{
    for (auto _ : state) {
        for (int code = 0; code < 16; ++code) {
            QImage picture(QStringLiteral(":/figures/figure-%1.png").arg(code, 2, 10, QLatin1Char('0')));
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
}
BENCHMARK(decodeTheNormalPicturesAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
