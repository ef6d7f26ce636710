#pragma once

#include "replay/GameLog.h"
#include "replay/Refusal.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brindova::replay {

// The limits a log's text is read within. A 90-second game delivers a few thousand events and
// reads the time of day once a round, so the defaults leave ample room while keeping a hostile
// text's cost bounded.
struct LogLimits {
    std::size_t maxBytes = 2 * 1024 * 1024;
    int maxDepth = 3;                 // the log's own shape is three deep: {"events": [[...]]}
    std::size_t maxEvents = 50'000;
    std::size_t maxTimeOfDayReadings = 5'000;
    std::size_t maxHiddenStretches = 5'000;
    std::size_t maxTextBytes = 1024;  // the result text and code
};

// A log read from its text, or the reason it is none, with a line of detail for the server's
// own log (never shown as the reason itself).
struct LogReading {
    std::optional<GameLog> log;
    RefusalReason reason = RefusalReason::WrongShape;  // when there is no log
    std::string detail;

    explicit operator bool() const { return log.has_value(); }
};

// Reads a log's JSON text. Never throws for anything in the text: every fault comes back as a
// reason. The form:
//   {"format": "brindova-game-log", "version": 1,
//    "seed": "<16 hex digits>",
//    "events": [[index, "<handler name>", element, ms], ...],
//    "timeOfDay": [[eventIndex, ms, seconds], ...],
//    "hidden": [[fromMs, shownAgainMs or null], ...],
//    "result": {"text": "p: 12 20", "code": "..."} or null}
// where the handler names are those of the core's table of events ("timer1Tick", "image1Click").
LogReading readGameLog(std::string_view json, const LogLimits& limits = {});

// The log as that JSON text, on one line.
std::string gameLogJson(const GameLog& log);

// The log's first `count` events (all of them when it has fewer) as the log's JSON text writes its
// "events" array, without the brackets: the text a clock report's digest is made of, written by
// this one function on the page, on the desktop and on the server alike.
std::string eventsText(const GameLog& log, std::size_t count);
// The part of eventsText(log, to) that follows eventsText(log, from): the texts of the events in
// between, each with its comma before it (none before the very first).
std::string eventsTextBetween(const GameLog& log, std::size_t from, std::size_t to);

// The seed as the log writes it: 16 lowercase hex digits, since a JSON number loses a 64-bit
// seed's low bits in JavaScript.
std::string seedText(std::uint64_t seed);
std::optional<std::uint64_t> seedFromText(std::string_view text);

} // namespace brindova::replay
