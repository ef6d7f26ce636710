#pragma once

#include "core/GameEvents.h"
#include "core/ResultCoder.h"
#include "core/TimeOfDay.h"
#include "replay/GameLog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace brindova::replay {

// Records a game's log as its deliverer plays it: the one place every deliverer (the page's
// binding, a headless player, a window) goes through. Hand the core timeOfDay() and resultCoders()
// in place of the real ones, and deliver every event through deliver().
class GameRecorder {
public:
    // Milliseconds on the deliverer's steady clock.
    using Clock = std::function<double()>;

    GameRecorder(std::uint64_t seed, TimeOfDay& timeOfDay, ResultCoderFactory& resultCoders, Clock clock);
    ~GameRecorder();
    GameRecorder(const GameRecorder&) = delete;
    GameRecorder& operator=(const GameRecorder&) = delete;

    // The time of day the core reads: the wrapped one's, each value logged.
    TimeOfDay& timeOfDay();
    // The coders the core makes its code with: the wrapped ones, the text and the code logged.
    ResultCoderFactory& resultCoders();

    // Logs `event` at the clock's present time, then hands it to `game`; an error of the game
    // passes through, the event staying logged.
    void deliver(GameEvents& game, Event event);

    // Whether the page is hidden now, as its deliverer sees it; a change is logged at the clock's time.
    void noteHidden(bool hidden);

    const GameLog& log() const { return m_log; }

    // Where the log stands now, for a clock report to the results server during play: the clock's
    // present time, the events so far and their text (eventsText), whose digest pins the log's
    // history up to here.
    struct Checkpoint {
        double milliseconds = 0;
        std::int64_t events = 0;
        std::string eventsText;
    };
    Checkpoint checkpoint() const;

private:
    class LoggedTimeOfDay;
    class LoggedResultCoders;

    GameLog m_log;
    Clock m_clock;
    std::unique_ptr<LoggedTimeOfDay> m_timeOfDay;
    std::unique_ptr<LoggedResultCoders> m_resultCoders;
    bool m_hidden = false;
};

} // namespace brindova::replay
