/*
 * Turns the session's stored facts and clock reports into the replay verifier's timing, runs the
 * verifier on the log text with the session's seed, and gives back the verdict as names: every
 * flag's name, then the result text when verified or the refusal's name when not.
 */
#include "server/ReplayJudge.h"

#include "replay/LogVerifier.h"

namespace brindova::server {

LogJudgement ReplayJudge::judge(std::string_view log, const SessionFacts& session) const
{
    replay::SessionTiming timing{session.openedAtMs, session.receivedAtMs, {}};
    timing.reports.reserve(session.reports.size());
    for (const ClockReportRecord& report : session.reports)
        timing.reports.push_back({report.arrivedAtMs, report.logMs, report.events, report.digest});
    const replay::Verdict verdict = replay::verifyLogText(log, session.seed, timing);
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
