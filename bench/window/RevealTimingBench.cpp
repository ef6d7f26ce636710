// How late the reveal's and the hide's ticks come over a whole game in the real window, beside a
// bare chained QTimer of each interval in the same run: the game as the program puts it together,
// its timer bank wrapped so that every tick of Timer1 (the reveal, every 30 ms) and Timer2 (the
// hide, every 25 ms) is timed against when it fell due. Each bare timer is a single-shot precise
// QTimer started again in its own handler; its lateness is counted from its start plus its
// interval, and taken only while a reveal or hide timer runs, so that both wait on the same busy
// event loop. Play the game by hand or with bench/media/play-game; when the result shows, the
// program prints the figures and closes the window. Run it through run-reveal-bench.
//
//   bench_reveal_timing [SAMPLES_FILE]      (every lateness in microseconds, one "kind value" a line)
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "program/ProcessEnd.h"
#include "media/GameMediaHost.h"
#include "resultcoder/Coder.h"
#include "window/Form1.h"
#include "program/GameProgram.h"
#include "program/ProgramStart.h"
#include "window/QtTimerBank.h"
#include "program/SystemTimeOfDay.h"
#include "window/figures/FigureStore.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace brindova {
namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

using Samples = std::map<std::string, std::vector<double>>;

// The game's timer bank, every tick of the reveal and the hide timed against its due time: a
// timer set to T ms at s falls due at s + T, s + 2T, ..., as QtTimerBank promises.
class TimedBank : public TimerBank {
public:
    TimedBank(TimerBank& bank, Samples& samples) : m_bank(bank), m_samples(samples) {}

    void setTickHandler(TickHandler handler) override
    {
        m_bank.setTickHandler([this, handler = std::move(handler)](Timer timer) {
            record(timer);
            handler(timer);
        });
    }
    void setInterval(Timer timer, int milliseconds) override
    {
        Schedule& schedule = m_schedules.at(static_cast<std::size_t>(timer));
        schedule.interval = std::chrono::milliseconds(milliseconds);
        schedule.due = Clock::now() + schedule.interval;
        m_bank.setInterval(timer, milliseconds);
    }
    int interval(Timer timer) const override { return m_bank.interval(timer); }

    bool revealOrHideRuns() const
    {
        for (Timer timer : {Timer::Timer1_0, Timer::Timer1_1, Timer::Timer1_2, Timer::Timer1_3, Timer::Timer1_4,
                            Timer::Timer1_5, Timer::Timer2}) {
            if (m_bank.interval(timer) > 0)
                return true;
        }
        return false;
    }

private:
    struct Schedule {
        Clock::duration interval{};
        Clock::time_point due;
    };

    void record(Timer timer)
    {
        const auto now = Clock::now();
        Schedule& schedule = m_schedules.at(static_cast<std::size_t>(timer));
        const char* kind = timer == Timer::Timer2 ? "hide tick (25 ms)"
            : static_cast<int>(timer) <= static_cast<int>(Timer::Timer1_5) ? "reveal tick (30 ms)" : nullptr;
        if (kind)
            m_samples[kind].push_back(milliseconds(now - schedule.due));
        schedule.due += schedule.interval;
    }

    TimerBank& m_bank;
    Samples& m_samples;
    std::array<Schedule, timerCount> m_schedules{};
};

// A single-shot precise QTimer started again in its own handler, timed from each start.
class BareChainedTimer {
public:
    BareChainedTimer(std::string kind, int interval, const TimedBank& bank, Samples& samples)
        : m_kind(std::move(kind)), m_interval(interval)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &bank, &samples] {
            const auto now = Clock::now();
            if (bank.revealOrHideRuns())
                samples[m_kind].push_back(milliseconds(now - m_started - std::chrono::milliseconds(m_interval)));
            start();
        });
    }
    void start()
    {
        m_started = Clock::now();
        m_timer.start(m_interval);
    }

private:
    std::string m_kind;
    int m_interval;
    QTimer m_timer;
    Clock::time_point m_started;
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void report(const Samples& samples, const char* samplesFile)
{
    std::printf("%-30s %7s %9s %9s %9s %9s\n", "lateness of", "ticks", "p50 ms", "p90 ms", "p99 ms", "max ms");
    for (const auto& [kind, values] : samples) {
        if (values.empty())
            continue;
        std::printf("%-30s %7zu %9.3f %9.3f %9.3f %9.3f\n", kind.c_str(), values.size(), percentile(values, 0.5),
                    percentile(values, 0.9), percentile(values, 0.99), *std::max_element(values.begin(), values.end()));
    }
    std::fflush(stdout);
    if (samplesFile) {
        std::ofstream out(samplesFile);
        for (const auto& [kind, values] : samples) {
            for (const double value : values)
                out << '"' << kind << "\" " << static_cast<long>(value * 1000) << '\n';
        }
    }
}

int run(int argc, char** argv)
{
    const std::unique_ptr<QApplication> application = openApplication(argc, argv);
    const char* samplesFile = argc > 1 ? argv[1] : nullptr;
    Samples samples;
    QtTimerBank realTimers;
    TimedBank timers(realTimers, samples);
    GameMediaHost media;
    ResultCoderFactoryOf<resultcoder::Coder> resultCoders;
    SystemTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    const FigureStore pictures(application->devicePixelRatio());
    BareChainedTimer bareReveal("bare chained QTimer (30 ms)", 30, timers, samples);
    BareChainedTimer bareHide("bare chained QTimer (25 ms)", 25, timers, samples);
    QTimer resultWatch;
    return playGame({timers, media, pictures, resultCoders, timeOfDay, randomSource}, [&](Form1& form) {
        bareReveal.start();
        bareHide.start();
        QObject::connect(&resultWatch, &QTimer::timeout, [&] {
            auto* result = form.findChild<QWidget*>("Text1");
            if (result && result->isVisible()) {
                resultWatch.stop();
                report(samples, samplesFile);
                form.close();
            }
        });
        resultWatch.start(500);
    });
}

} // namespace
} // namespace brindova

int main(int argc, char** argv)
{
    brindova::endProcess(brindova::run(argc, argv));
}
