#pragma once

#include "replay/GameLog.h"
#include "replay/GameLogJson.h"
#include "replay/Verdict.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindova::replay {

// What the page reported of its log during play, and when the report arrived on the server's clock
// (the clock of SessionTiming): the log's clock then, the number of events so far, and the digest
// of those events (eventsDigest), so that the log's history up to there cannot be rewritten later.
struct ClockReport {
    std::int64_t arrivedAt = 0;
    double logMilliseconds = 0;
    std::int64_t events = 0;
    std::string digest;
};

// The server's own clock around a session, in milliseconds (of any one clock: only the difference
// counts): when it opened the session and when the log arrived, and the clock reports that arrived
// in between, in the order they arrived.
struct SessionTiming {
    std::int64_t openedAt = 0;
    std::int64_t arrivedAt = 0;
    std::vector<ClockReport> reports;
};

// How much the checks allow; the defaults are the server's.
struct ReplayTolerances {
    // A tick may come this much before its due time on the log's clock. The page delivers a tick
    // only once its clock has reached the due time, so none is needed.
    double earlyTickMilliseconds = 0;
    // The time of day may run this far from the log's clock between its first reading and any
    // later one. The page's two clocks (Date and performance.now()) keep within milliseconds of each
    // other over a game; the tighter this is, the fewer times of day a forger may choose from to
    // steer the game's draws.
    double timeOfDayDriftSeconds = 0.5;
    // A time of day is read within its event's handler, this soon after the event's time.
    double timeOfDayReadWithinMilliseconds = 1000;
    // The two clocks (the server's and the page's) may disagree by this much over a game.
    double clockDisagreementMilliseconds = 2000;
    // The session may outlast its game by this much: the page's start, the network, and retries.
    double arrivalAfterGameMilliseconds = 5 * 60 * 1000;
    // A clock report may arrive this much later, relative to the log's clock, than the report that
    // came soonest: the network's delay on the way. A log's clock falling further behind the
    // server's was slowed while the game ran.
    double reportDelayMilliseconds = 10000;
    // Clock reports cover a game when the last of them was made this near its last event: the page
    // reports every few seconds, and a network cut at the very end leaves the reports up to it.
    double reportCoverageMilliseconds = 15000;
    // Below this, a first answer after the grid appeared is flagged.
    double quickFirstAnswerMilliseconds = 150;
    // A tick of the game clock this late is flagged.
    double clockBehindMilliseconds = 2000;
};

// Replays `log` with the game core on the headless substitutes and checks it against the session:
// its seed (the one the server gave the session) and the server's clock around it. Never throws
// for anything in the log. Calls share nothing, so a server may verify on many threads at once.
Verdict verifyLog(const GameLog& log, std::uint64_t sessionSeed, const SessionTiming& timing,
                  const ReplayTolerances& tolerances = {});

// The same from the log's JSON text as it arrived: a text that is no log is refused with the
// reader's reason (too-large, invalid-utf8, not-json, wrong-shape).
Verdict verifyLogText(std::string_view json, std::uint64_t sessionSeed, const SessionTiming& timing,
                      const LogLimits& limits = {}, const ReplayTolerances& tolerances = {});

} // namespace brindova::replay
