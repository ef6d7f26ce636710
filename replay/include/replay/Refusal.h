#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brindova::replay {

// Why a game log is refused. Each reason has one stable machine name, which the results server
// stores and exports and the tests read; the names never change once given, new reasons are added
// at the end.
enum class RefusalReason {
    // The log as text.
    TooLarge,             // "too-large": past a limit of size, nesting or count
    InvalidUtf8,          // "invalid-utf8": a byte sequence that is not UTF-8
    NotJson,              // "not-json": not a JSON text
    WrongShape,           // "wrong-shape": JSON, but not a game log (a field missing or of the wrong kind)
    // The log as a record of one session.
    OtherSession,         // "other-session": made with another session's seed
    EventsOutOfSequence,  // "events-out-of-sequence": an index missing, repeated or out of order
    TimesOutOfOrder,      // "times-out-of-order": a time that goes back, or is not a number
    // The game replayed.
    ImpossibleEvent,      // "impossible-event": a click or an end of the video no player could make then
    TimerNotRunning,      // "timer-not-running": a tick of a timer the game had not started, or had stopped
    EarlyTick,            // "early-tick": a tick before its timer was due
    CoreFault,            // "core-fault": the game itself refused an event
    TimeOfDayMissing,     // "time-of-day-missing": the game read the time of day where the log has none, or the reverse
    TimeOfDayDrift,       // "time-of-day-drift": the time of day does not run with the log's clock
    NotOver,              // "not-over": the replay did not reach game over, or the log claims no result
    ResultDiffers,        // "result-differs": the result the log claims is not the replay's
    // The log against the server's own clock.
    ArrivedTooSoon,       // "arrived-too-soon": the log's game is longer than its session has lasted
    ArrivedTooLate,       // "arrived-too-late": the session lasted far longer than its game, and nothing in the log says why
    // The log against the clock reports its page made during play.
    ReportDiffers,        // "report-differs": the log's events up to a report are not those the report's digest pins
    ClockBehindServer,    // "clock-behind-server": the log's clock fell behind the server's while the game ran
};
inline constexpr int refusalReasonCount = 19;

struct RefusalRow {
    RefusalReason reason;
    std::string_view name;     // the machine name: "early-tick"
    std::string_view english;  // one line for the collector
    std::string_view russian;  // the same in Russian
};

// The reasons, a row each in the order of RefusalReason; every name and text of a reason comes from here.
extern const std::array<RefusalRow, refusalReasonCount> refusalRows;

const RefusalRow& refusalRow(RefusalReason reason);
std::string_view refusalName(RefusalReason reason);
// The reason of a stored name, or nothing for a name no reason has.
std::optional<RefusalReason> refusalNamed(std::string_view name);

} // namespace brindova::replay
