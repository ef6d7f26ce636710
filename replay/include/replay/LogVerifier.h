#pragma once

#include "replay/GameLog.h"
#include "replay/GameLogJson.h"
#include "replay/Verdict.h"

#include <cstdint>
#include <string_view>

namespace brindova::replay {

// The server's own clock around a session, in milliseconds (of any one clock: only the difference
// counts): when it opened the session and when the log arrived.
struct SessionTiming {
    std::int64_t openedAt = 0;
    std::int64_t arrivedAt = 0;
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
