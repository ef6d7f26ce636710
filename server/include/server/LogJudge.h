#pragma once

#include "server/Store.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindova::server {

// What the server knows of a session when its log arrives: the seed it gave it, when it opened it
// and received the log on its own clock, and what the page reported while it played.
struct SessionFacts {
    std::uint64_t seed = 0;
    std::int64_t openedAtMs = 0;
    std::int64_t receivedAtMs = 0;
    std::vector<ClockReportRecord> reports; // the page's clock reports during play, as they arrived
};

// What the replay made of a log: verified with the result text it reproduced, or refused with the
// refusal's machine name; flags either way.
struct LogJudgement {
    bool verified = false;
    std::string reason;
    std::vector<std::string> flags;
    std::string resultText;
};

// Judges a game's log by replaying it. The server's one is the replay with the game's own core
// (ReplayJudge); the HTTP tests may stand another in.
class LogJudge {
public:
    virtual ~LogJudge() = default;
    // `log` is the log's JSON text as the page sent it; a judge never throws for what it holds.
    virtual LogJudgement judge(std::string_view log, const SessionFacts& session) const = 0;
};

} // namespace brindova::server
