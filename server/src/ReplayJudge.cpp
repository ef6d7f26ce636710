#include "server/ReplayJudge.h"

#include "replay/LogVerifier.h"

namespace brindova::server {

LogJudgement ReplayJudge::judge(std::string_view log, const SessionFacts& session) const
{
    const replay::Verdict verdict =
        replay::verifyLogText(log, session.seed, {session.openedAtMs, session.receivedAtMs});
    LogJudgement judgement;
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
