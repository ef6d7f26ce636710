#pragma once

#include "server/Clock.h"
#include "server/LogJudge.h"
#include "server/Store.h"

#include "resultcoder/Key.h"

#include <optional>
#include <string>

namespace brindova::server {

// Takes a session's log: judges it by replay, signs a verified result with the server's key, and
// stores the verdict once per session. A retried submission gets the answer of the first.
class LogAcceptor {
public:
    struct Submission {
        std::string sessionId;
        std::string log; // the log's JSON text as it arrived, stored with the verdict
        std::optional<int> offsetMinutes;
    };
    enum class Outcome { Stored, UnknownSession };
    struct Answer {
        Outcome outcome = Outcome::UnknownSession;
        ResultRecord result;
    };

    LogAcceptor(Store& store, const LogJudge& judge, resultcoder::Key key, Clock clock);

    // Throws StoreFull when the verdict cannot be written now; nothing is stored then.
    Answer accept(const Submission& submission);

    // A clock report the page made during play (its arrival time is the server's clock now), kept
    // for the replay of the session's log. Throws StoreFull as accept() does.
    ReportFiling report(const std::string& sessionId, ClockReportRecord report);

private:
    Store& m_store;
    const LogJudge& m_judge;
    resultcoder::Key m_key;
    Clock m_clock;
};

inline constexpr const char* verifiedVerdict = "verified";
inline constexpr const char* refusedVerdict = "refused";

} // namespace brindova::server
