#include "server/LogAcceptor.h"

#include "resultcoder/Coder.h"

#include <chrono>

namespace brindova::server {

LogAcceptor::LogAcceptor(Store& store, const LogJudge& judge, resultcoder::Key key, Clock clock)
    : m_store(store), m_judge(judge), m_key(std::move(key)), m_clock(std::move(clock))
{
}

LogAcceptor::Answer LogAcceptor::accept(const Submission& submission)
{
    const std::optional<SessionRecord> session = m_store.findSession(submission.sessionId);
    if (!session)
        return {Outcome::UnknownSession, {}};
    // A retry after an answer that never reached the page: the same answer, judged once.
    if (std::optional<ResultRecord> stored = m_store.findResult(submission.sessionId))
        return {Outcome::Stored, std::move(*stored)};

    ResultRecord result;
    result.sessionId = submission.sessionId;
    result.receivedAtMs = m_clock();
    result.offsetMinutes = submission.offsetMinutes;
    result.log = submission.log;
    const LogJudgement judgement = m_judge.judge(
        submission.log, {session->seed, session->openedAtMs, result.receivedAtMs, m_store.clockReports(submission.sessionId)});
    result.flags = judgement.flags;
    if (judgement.verified) {
        result.verdict = verifiedVerdict;
        result.resultText = judgement.resultText;
        // Dated with the day it arrived, in UTC, as the coder dates every code.
        const auto day = std::chrono::floor<std::chrono::days>(
            std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(result.receivedAtMs)));
        result.code = resultcoder::Coder(m_key, day).MakeCode(judgement.resultText);
    } else {
        result.verdict = refusedVerdict;
        result.reason = judgement.reason;
    }
    // Two submissions of one session at once: the store keeps the first, and both get it.
    return {Outcome::Stored, m_store.storeResultOnce(result)};
}

} // namespace brindova::server

namespace brindova::server {

ReportFiling LogAcceptor::report(const std::string& sessionId, ClockReportRecord report)
{
    report.arrivedAtMs = m_clock();
    return m_store.fileClockReport(sessionId, report, {});
}

} // namespace brindova::server
