#pragma once

#include "core/GameEvents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindova::replay {

// One event as the page delivered it: its place in the log (0, 1, 2, ...), what it was, and when,
// in milliseconds on the page's steady clock (performance.now() in a browser), read as the
// delivery began.
struct LoggedEvent {
    std::int64_t index = 0;
    Event event;
    double milliseconds = 0;

    bool operator==(const LoggedEvent&) const = default;
};

// One time of day the game read (to reseed its random source): during which event, when on the
// page's clock, and the seconds since midnight it was given.
struct TimeOfDayReading {
    std::int64_t eventIndex = 0;
    double milliseconds = 0;
    double secondsSinceMidnight = 0;

    bool operator==(const TimeOfDayReading&) const = default;
};

// A stretch during which the page was hidden, on the page's clock, as its deliverer was told it;
// `shownAgain` is empty when it was still hidden at the log's end.
struct HiddenStretch {
    double from = 0;
    std::optional<double> shownAgain;

    bool operator==(const HiddenStretch&) const = default;
};

// What the game handed its result coder at game over, and the code it showed.
struct ClaimedResult {
    std::string text;  // "p: 12 20"
    std::string code;  // the page's own code, unsigned; the server makes its own

    bool operator==(const ClaimedResult&) const = default;
};

// A whole game as its deliverer saw it: enough to replay it with the core and check it.
struct GameLog {
    // The seed the game's random source started from: the session's.
    std::uint64_t seed = 0;
    std::vector<LoggedEvent> events;
    std::vector<TimeOfDayReading> timeOfDay;
    std::vector<HiddenStretch> hidden;
    // Empty until game over.
    std::optional<ClaimedResult> result;

    bool operator==(const GameLog&) const = default;

    // The time from the first event to the last on the page's clock; 0 for fewer than two events.
    double lengthMilliseconds() const;
};

} // namespace brindova::replay
