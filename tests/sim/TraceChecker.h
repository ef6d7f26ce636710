#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brindova::test {

// One line of a trace: its virtual time and the item after it.
struct TraceLine {
    std::int64_t time = 0;
    std::string item;
};

std::vector<TraceLine> parseTrace(const std::string& trace);

// What a checked game came to.
struct CheckedGame {
    int wins = 0;
    int losses = 0;
    int lossesAtFirstStep = 0;
    int lossesAtLaterStep = 0;
    std::set<int> figureCounts;       // of every round revealed
    std::int64_t gameStartedAt = -1;
    std::int64_t gameOverAt = -1;
    int roundAtGameOver = 0;
    int lastRound = 0;
    std::string resultText;
    int roundsAdvancedAfterGameOver = 0;
    bool buttonShownUnderResultPanel = false;
    int ignoredAfterGameOver = 0;
    int stateLines = 0;
};

// Follows a trace of the game from the loading of its window on, item by item, against a model
// of the game kept here: the expected time of every tick, the exact operations of every handler
// in their order, the captions, what is shown, which clicks may reach the game, and the reseeds
// at the time of day of their moment. The figures and keys of each round are taken from the
// `state` lines of the trace (one per round at least), since they are drawn at random.
// Reports every deviation as a GoogleTest failure naming the line.
class TraceChecker {
public:
    // The result coder is expected to be the tests' RecordingResultCoders.
    explicit TraceChecker(double clockAtStart = 36000);

    CheckedGame check(const std::vector<TraceLine>& trace, std::int64_t endTime);

private:
    struct TimerModel {
        int interval = 0;
        std::int64_t due = 0;
        std::uint64_t order = 0;
    };
    struct Round {
        std::vector<int> figures;
        int questionType = 0;
        std::string shapeKey;
        std::string colorKey;
        std::string questionText;
    };

    void collectRounds(const std::vector<TraceLine>& trace);
    // Checks the handler that begins at trace[index]; returns the index after it.
    std::size_t checkHandler(const std::vector<TraceLine>& trace, std::size_t index);
    void checkTickTime(const std::string& timer, std::int64_t time);
    std::vector<std::string> expectedItems(const std::string& event, std::int64_t time);
    void checkState(const nlohmann::json& state);
    void checkIgnored(const std::string& command);

    // The handlers, as the model expects them; each returns its items in order. "<question>"
    // stands for the steps of `question`, whose number of reseeds depends on its draws.
    std::vector<std::string> endOfIntro();
    std::vector<std::string> countdownTick(std::int64_t time);
    std::vector<std::string> clockTick(std::int64_t time);
    std::vector<std::string> revealTick(int slot, std::int64_t time);
    std::vector<std::string> questionButton(std::int64_t time);
    std::vector<std::string> hideTick(std::int64_t time);
    std::vector<std::string> answerClick(int image, std::int64_t time);
    std::vector<std::string> roundAdvance(std::int64_t time);
    void startQuestion(std::int64_t time);

    // Applies one item of a handler to the model: what it shows, and the timers it sets.
    void apply(const std::string& item, std::int64_t time);
    std::string reseedAt(std::int64_t time) const;
    bool clickable(const std::string& control) const;
    bool shown(const std::string& control) const { return m_shown.count(control) > 0; }

    double m_clockAtStart;
    std::map<int, Round> m_rounds;
    std::map<std::string, TimerModel> m_timers;
    std::uint64_t m_starts = 0;
    std::set<std::string> m_shown;
    std::map<std::string, std::string> m_captions;
    std::string m_text1;
    bool m_loaded = false;
    bool m_videoPlaying = false;

    int m_figureCount = 0;
    int m_roundNo = 0;
    Round m_round;
    int m_answerStep = 0;
    int m_revealSlot = 0;
    int m_revealFrame = 0;
    int m_hideFrame = 0;
    std::int64_t m_questionAt = 0;
    std::int64_t m_buttonClickedAt = 0;
    std::int64_t m_roundEndedAt = 0;
    bool m_lastRoundWon = false;
    bool m_over = false;

    CheckedGame m_result;
};

} // namespace brindova::test
