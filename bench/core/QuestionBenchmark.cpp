// Calls of `question` per second, with four, five and six figures a round, against a window
// that only keeps its captions.
#include "core/GameCore.h"
#include "core/MixingRandomSource.h"

#include <benchmark/benchmark.h>

#include <map>

namespace brindova {
namespace {

class QuietWindow : public WindowOperations, public MediaPlayers {
public:
    void setVisible(Control, bool) override {}
    std::string caption(Label label) override { return m_captions[label]; }
    void setCaption(Label label, const std::string& text) override { m_captions[label] = text; }
    void setText(const std::string&) override {}
    void copyPicture(int, int, int) override {}
    void setInterval(Timer, int) override {}
    void openAndPlay(Player, const std::string&) override {}
    void stop(Player) override {}
    void setFileName(Player, const std::string&) override {}
    void setRepeatCount(Player, std::int32_t) override {}

private:
    std::map<Label, std::string> m_captions{{Label::Label1, ""}, {Label::Label2, "90"}, {Label::Label3, "4"}, {Label::trueans, "0"}};
};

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
    QuietWindow window;
    FixedTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    NoCoders coders;
    GameCore core(GameServices{window, window, coders, timeOfDay, randomSource});
    core.load();
    core.label4Click();
    for (int tick = 0; tick < 4; ++tick)
        core.timer4Tick();  // the fourth starts the game with four figures a round
    while (core.state().figureCount < state.range(0))
        core.timer3Tick();  // round advance: five figures from round 5, six from round 12

    for (auto _ : state) {
        core.question();
        benchmark::DoNotOptimize(core.state().questionText.data());
    }
    state.counters["questions/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_question)->ArgName("figureCount")->Arg(4)->Arg(5)->Arg(6);

} // namespace
} // namespace brindova
