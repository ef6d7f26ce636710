#pragma once

#include "server/LogJudge.h"

namespace brindova::server {

// The server's judge: reads the log within the replay's limits and replays it with the game's
// own core against the session's seed and the server's clock (replay::verifyLog).
class ReplayJudge final : public LogJudge {
public:
    LogJudgement judge(std::string_view log, const SessionFacts& session) const override;
};

} // namespace brindova::server
