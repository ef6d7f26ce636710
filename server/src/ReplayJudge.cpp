#include "server/ReplayJudge.h"

#include "replay/GameLogJson.h"
#include "replay/LogVerifier.h"

namespace brindova::server {

LogJudgement ReplayJudge::judge(std::string_view log, const SessionFacts& session) const
{
    LogJudgement judgement;
    const replay::LogReading reading = replay::readGameLog(log);
    if (!reading) {
        judgement.reason = replay::refusalName(reading.reason);
        return judgement;
    }
    const replay::Verdict verdict =
        replay::verifyLog(*reading.log, session.seed, {session.openedAtMs, session.receivedAtMs});
    for (replay::Flag flag : verdict.flags)
        judgement.flags.emplace_back(replay::flagName(flag));
    judgement.verified = verdict.verified();
    if (judgement.verified)
        judgement.resultText = verdict.resultText;
    else
        judgement.reason = replay::refusalName(*verdict.refusal);
    return judgement;
}

} // namespace brindova::server
