#pragma once

#include "core/GameContext.h"
#include "core/RandomSource.h"
#include "core/ResultCoder.h"
#include "core/TimeOfDay.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace brindova::testing {

// Records every window and player operation as one line, in order: "hide Frame1",
// "caption Label1 \"\"", "interval Timer3 800", "play mp correct.mp3", "reseed".
class OperationLog : public WindowOperations, public MediaPlayers {
public:
    OperationLog();

    void setVisible(Control control, bool shown) override;
    std::string caption(Label label) override;
    void setCaption(Label label, const std::string& text) override;
    void setText(const std::string& text) override;
    void copyPicture(int figureBox, int pictureArray, int element) override;
    void setInterval(Timer timer, int milliseconds) override;

    void openAndPlay(Player player, const std::string& fileName) override;
    void stop(Player player) override;
    void setFileName(Player player, const std::string& fileName) override;
    void setRepeatCount(Player player, std::int32_t count) override;

    void record(std::string line) { lines.push_back(std::move(line)); }

    std::vector<std::string> lines;
    std::map<Label, std::string> captions;
    std::string text1;
};

// Hands out the draws a test scripts, as (value, n) pairs, and counts the reseeds in the log.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(OperationLog& log) : m_log(log) {}

    void feed(std::initializer_list<std::pair<int, int>> draws);
    double nextUniform() override;
    void reseed(float secondsSinceMidnight) override;
    bool exhausted() const { return m_values.empty(); }

private:
    OperationLog& m_log;
    std::deque<double> m_values;
};

class FixedTimeOfDay : public TimeOfDay {
public:
    double secondsSinceMidnight() override { return seconds; }
    double seconds = 36000.0;
};

// Wraps the result text so a test can see what it was given; can be told to fail.
class RecordingCoderFactory : public ResultCoderFactory {
public:
    std::unique_ptr<ResultCoder> create() override;
    std::vector<std::string> texts;
    bool fail = false;
};

// The doubles above, with a game state and context for testing one part of the core alone.
struct CoreHarness {
    GameContext context() { return {state, log, log, gameRandom}; }
    // The operations recorded since the last call, and a clean slate.
    std::vector<std::string> takeLines();

    OperationLog log;
    ScriptedRandom random{log};
    FixedTimeOfDay timeOfDay;
    RecordingCoderFactory coders;
    GameState state;
    GameRandom gameRandom{random, timeOfDay};
};

} // namespace brindova::testing
