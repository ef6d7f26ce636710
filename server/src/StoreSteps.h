#pragma once

// What the stores do inside their transactions, written once for both databases. The statements
// are in the dialect SQLite and PostgreSQL share: parameters as $1, $2, … (SQLite numbers named
// parameters in the order they first appear, so they must first appear in ascending order),
// upserts with ON CONFLICT, RETURNING. A store supplies its connection, whose `use(sql)` gives a
// statement to bind from the first parameter on and step through (sqlite::Connection,
// pg::Connection), and the transaction around each step; the rules are here alone.

#include "server/Store.h"

#include "core/Portable.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace brindova::server::steps {

// The statements that differ by a clause keep their common text here, and each store adds its own.
#define BRINDOVA_FIND_LINK_SQL                                                                                         \
    "SELECT l.id, l.runs_used, s.runs_per_link, s.completion_url FROM links l "                                       \
    "JOIN studies s ON s.id = l.study_id WHERE l.token_hash = $1"

inline constexpr char setCollectorTokenSql[] =
    "INSERT INTO settings(name, value) VALUES ('collector_token_sha256', $1) "
    "ON CONFLICT(name) DO UPDATE SET value = excluded.value";
inline constexpr char collectorTokenSql[] = "SELECT value FROM settings WHERE name = 'collector_token_sha256'";
inline constexpr char forgetEndedLoginsSql[] = "DELETE FROM collector_logins WHERE ends_at_ms < $1";
inline constexpr char addLoginSql[] = "INSERT INTO collector_logins(cookie_hash, ends_at_ms) VALUES ($1, $2)";
inline constexpr char loginValidSql[] = "SELECT 1 FROM collector_logins WHERE cookie_hash = $1 AND ends_at_ms > $2";
inline constexpr char removeLoginSql[] = "DELETE FROM collector_logins WHERE cookie_hash = $1";
inline constexpr char findStudySql[] = "SELECT id FROM studies WHERE name = $1";
inline constexpr char insertStudySql[] =
    "INSERT INTO studies(name, runs_per_link, completion_url) VALUES ($1, $2, $3) RETURNING id";
inline constexpr char insertLinkSql[] = "INSERT INTO links(study_id, number, token_hash) VALUES ($1, $2, $3)";
// The results first: their rows are found by study, not through their sessions.
inline constexpr char deleteStudyResultsSql[] = "DELETE FROM results WHERE study_id = $1";
inline constexpr char deleteStudySql[] = "DELETE FROM studies WHERE id = $1";
inline constexpr char eraseParticipantSql[] =
    "DELETE FROM sessions WHERE pid = $1 OR prolific_pid = $1 OR study_id = $1 OR session_id = $1 RETURNING id";
inline constexpr char studiesSql[] =
    "SELECT s.name, s.runs_per_link,"
    " (SELECT count(*) FROM links WHERE study_id = s.id),"
    " (SELECT count(*) FROM sessions JOIN links ON links.id = sessions.link_id WHERE links.study_id = s.id),"
    " (SELECT count(*) FROM results WHERE study_id = s.id AND verdict = 'verified'),"
    " (SELECT count(*) FROM results WHERE study_id = s.id AND verdict <> 'verified')"
    " FROM studies s ORDER BY s.id";
inline constexpr char forgetOlderCountsSql[] = "DELETE FROM opening_counts WHERE counter = $1 AND minute < $2";
inline constexpr char countThisMinuteSql[] = "SELECT count FROM opening_counts WHERE counter = $1 AND minute = $2";
// One more opening this minute, counted in one statement, so that processes counting at once
// never lose a count: the row is made or raised where it lies.
inline constexpr char countOneSql[] =
    "INSERT INTO opening_counts(counter, minute, count) VALUES ($1, $2, 1) "
    "ON CONFLICT(counter, minute) DO UPDATE SET count = opening_counts.count + 1 RETURNING count";
inline constexpr char useRunSql[] = "UPDATE links SET runs_used = runs_used + 1 WHERE id = $1";
inline constexpr char insertSessionSql[] =
    "INSERT INTO sessions(id, link_id, seed, opened_at_ms, pid, prolific_pid, study_id, session_id) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)";
inline constexpr char findSessionSql[] =
    "SELECT se.seed, se.opened_at_ms, s.completion_url FROM sessions se "
    "JOIN links l ON l.id = se.link_id JOIN studies s ON s.id = l.study_id WHERE se.id = $1";

// The columns of a result row, in this order, in every query that reads one.
#define BRINDOVA_RESULT_COLUMNS                                                                                        \
    "r.session_id, r.received_at_ms, r.offset_minutes, r.verdict, r.reason, r.flags, r.result_text, r.code"

inline constexpr char findResultSql[] = "SELECT " BRINDOVA_RESULT_COLUMNS ", r.log FROM results r WHERE r.session_id = $1";
inline constexpr char storedResultSql[] = "SELECT " BRINDOVA_RESULT_COLUMNS " FROM results r WHERE r.session_id = $1";
// Stored only when its session is there and has no result yet; the row comes back when it was.
inline constexpr char insertResultSql[] =
    "INSERT INTO results(session_id, study_id, received_at_ms, offset_minutes, verdict, reason, flags,"
    " result_text, code, log) "
    "SELECT se.id, l.study_id, $1, $2, $3, $4, $5, $6, $7, $8 FROM sessions se JOIN links l ON l.id = se.link_id "
    "WHERE se.id = $9 ON CONFLICT(session_id) DO NOTHING RETURNING session_id";
inline constexpr char exportRowsSql[] =
    "SELECT l.number, se.pid, se.prolific_pid, se.study_id, se.session_id, " BRINDOVA_RESULT_COLUMNS
    " FROM results r JOIN sessions se ON se.id = r.session_id JOIN links l ON l.id = se.link_id"
    " WHERE r.study_id = $1 ORDER BY r.row";

// A session's clock reports: whether the session is there, has its result, has filed this number,
// and how many it has filed and when the last arrived.
inline constexpr char reportStateSql[] =
    "SELECT (SELECT count(*) FROM results WHERE session_id = $1),"
    " (SELECT count(*) FROM clock_reports WHERE session_id = $1 AND number = $2),"
    " (SELECT count(*) FROM clock_reports WHERE session_id = $1),"
    " (SELECT coalesce(max(arrived_at_ms), 0) FROM clock_reports WHERE session_id = $1)"
    " FROM sessions WHERE id = $1";
inline constexpr char insertReportSql[] =
    "INSERT INTO clock_reports(session_id, number, arrived_at_ms, log_ms, events, digest) "
    "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT(session_id, number) DO NOTHING";
inline constexpr char clockReportsSql[] =
    "SELECT number, arrived_at_ms, log_ms, events, digest FROM clock_reports WHERE session_id = $1 "
    "ORDER BY arrived_at_ms, number";

inline std::string joinedFlags(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ",") + word;
    return text;
}

inline std::vector<std::string> splitFlags(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

inline std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A result's columns from `first` on, as BRINDOVA_RESULT_COLUMNS names them.
template <class Row>
ResultRecord readResult(const Row& row, int first)
{
    ResultRecord result;
    result.sessionId = row.text(first);
    result.receivedAtMs = row.integer(first + 1);
    if (!row.isNull(first + 2))
        result.offsetMinutes = static_cast<int>(row.integer(first + 2));
    result.verdict = row.text(first + 3);
    result.reason = row.text(first + 4);
    result.flags = splitFlags(row.text(first + 5));
    result.resultText = row.text(first + 6);
    result.code = row.text(first + 7);
    return result;
}

template <class Db>
void setCollectorTokenHash(Db& db, const TokenHash& hash)
{
    db.use(setCollectorTokenSql).bindBlob(hash.data(), hash.size()).run();
}

template <class Db>
std::optional<TokenHash> collectorTokenHash(Db& db)
{
    auto use = db.use(collectorTokenSql);
    if (!use.step())
        return std::nullopt;
    const std::string_view bytes = use.blob(0);
    TokenHash hash{};
    if (bytes.size() != hash.size())
        throw StoreError("the collector's token hash is damaged");
    std::copy(bytes.begin(), bytes.end(), hash.begin());
    return hash;
}

// A login past its end is none, and goes when the next one comes.
template <class Db>
void addCollectorLogin(Db& db, const TokenHash& cookie, std::int64_t endsAtMs)
{
    db.use(forgetEndedLoginsSql).bind(nowMs()).run();
    db.use(addLoginSql).bindBlob(cookie.data(), cookie.size()).bind(endsAtMs).run();
}

template <class Db>
bool collectorLoginValid(Db& db, const TokenHash& cookie, std::int64_t now)
{
    auto use = db.use(loginValidSql);
    const bool valid = use.bindBlob(cookie.data(), cookie.size()).bind(now).step();
    use.run();
    return valid;
}

template <class Db>
void removeCollectorLogin(Db& db, const TokenHash& cookie)
{
    db.use(removeLoginSql).bindBlob(cookie.data(), cookie.size()).run();
}

template <class Db>
std::optional<std::int64_t> findStudy(Db& db, const std::string& name)
{
    auto found = db.use(findStudySql);
    if (!found.bind(name).step())
        return std::nullopt;
    return found.integer(0);
}

// The study's id; its links are for the store to add, one statement each or all at once.
template <class Db>
std::int64_t insertStudy(Db& db, const StudySettings& study)
{
    if (findStudy(db, study.name))
        throw StoreError("a study named " + study.name + " exists already");
    auto inserted = db.use(insertStudySql);
    inserted.bind(study.name).bind(std::int64_t{study.runsPerLink}).bind(study.completionUrl);
    if (!inserted.step())
        throw StoreError("the study " + study.name + " was not stored");
    const std::int64_t id = inserted.integer(0);
    inserted.run();
    return id;
}

template <class Db>
void insertLinks(Db& db, std::int64_t studyId, const std::vector<TokenHash>& links)
{
    std::int64_t number = 0;
    for (const TokenHash& link : links)
        db.use(insertLinkSql).bind(studyId).bind(++number).bindBlob(link.data(), link.size()).run();
}

template <class Db>
bool deleteStudy(Db& db, const std::string& name)
{
    const std::optional<std::int64_t> studyId = findStudy(db, name);
    if (!studyId)
        return false;
    db.use(deleteStudyResultsSql).bind(*studyId).run();
    db.use(deleteStudySql).bind(*studyId).run();
    return true;
}

template <class Db>
std::int64_t eraseParticipant(Db& db, const std::string& participant)
{
    auto erased = db.use(eraseParticipantSql);
    erased.bind(participant);
    std::int64_t count = 0;
    while (erased.step())
        ++count;
    return count;
}

template <class Db>
std::vector<StudySummary> studies(Db& db)
{
    auto use = db.use(studiesSql);
    std::vector<StudySummary> studies;
    while (use.step())
        studies.push_back({use.text(0), static_cast<int>(use.integer(1)), use.integer(2), use.integer(3), use.integer(4),
                           use.integer(5)});
    return studies;
}

// Opens a session on the link, as Store::openSession says; `findLinkSql` is BRINDOVA_FIND_LINK_SQL,
// with the clause that locks the link's row where the database needs one, so that two processes
// opening on one link at once count its runs one after the other.
template <class Db>
OpenedSession openSession(Db& db, const char* findLinkSql, const TokenHash& link, const NewSession& session,
                          const std::string& address, const OpeningLimits& limits)
{
    std::int64_t linkId = 0, runsUsed = 0, runsPerLink = 0;
    OpenedSession opened;
    {
        auto found = db.use(findLinkSql);
        if (!found.bindBlob(link.data(), link.size()).step())
            return {Opening::UnknownLink, {}};
        linkId = found.integer(0);
        runsUsed = found.integer(1);
        runsPerLink = found.integer(2);
        opened.completionUrl = found.text(3);
    }
    const std::int64_t minute = nowMs() / 60000;
    const std::string linkCounter = "link:" + std::to_string(linkId);
    const std::string addressCounter = "address:" + address;
    const auto countOne = [&](const std::string& counter) {
        db.use(forgetOlderCountsSql).bind(counter).bind(minute).run();
        auto count = db.use(countOneSql);
        if (!count.bind(counter).bind(minute).step())
            throw StoreError("an opening was not counted");
        const std::int64_t total = count.integer(0);
        count.run();
        return total;
    };
    // A refused attempt counts too: whoever tries a used-up link again and again is slowed as well.
    const std::int64_t fromAddress = countOne(addressCounter) - 1;
    if (fromAddress >= limits.perAddress) {
        opened.outcome = Opening::TooManyFromAddress;
        return opened;
    }
    if (runsPerLink > 0 && runsUsed >= runsPerLink) {
        opened.outcome = Opening::LinkUsedUp;
        return opened;
    }
    {
        db.use(forgetOlderCountsSql).bind(linkCounter).bind(minute).run();
        auto count = db.use(countThisMinuteSql);
        if (count.bind(linkCounter).bind(minute).step() && count.integer(0) >= limits.perLink) {
            opened.outcome = Opening::TooManyForLink;
            return opened;
        }
    }
    countOne(linkCounter);
    db.use(useRunSql).bind(linkId).run();
    db.use(insertSessionSql)
        .bind(session.id)
        .bind(linkId)
        .bind(static_cast<std::int64_t>(session.seed))
        .bind(session.openedAtMs)
        .bind(session.participant.pid)
        .bind(session.participant.prolificPid)
        .bind(session.participant.studyId)
        .bind(session.participant.sessionId)
        .run();
    opened.outcome = Opening::Opened;
    return opened;
}

template <class Db>
std::optional<SessionRecord> findSession(Db& db, const std::string& id)
{
    auto use = db.use(findSessionSql);
    if (!use.bind(id).step())
        return std::nullopt;
    return SessionRecord{id, static_cast<std::uint64_t>(use.integer(0)), use.integer(1), use.text(2)};
}

template <class Db>
std::optional<ResultRecord> findResult(Db& db, const std::string& sessionId)
{
    auto use = db.use(findResultSql);
    if (!use.bind(sessionId).step())
        return std::nullopt;
    ResultRecord result = readResult(use, 0);
    result.log = use.text(8);
    return result;
}

inline StoreError noSession(const ResultRecord& result)
{
    return StoreError("no session " + result.sessionId + " to store a result for");
}

// Stores the result unless its session has one; the session's one result either way, or nothing
// when there is no such session.
template <class Db>
std::optional<ResultRecord> storeResultOnce(Db& db, const ResultRecord& result)
{
    {
        auto inserted = db.use(insertResultSql);
        inserted.bind(result.receivedAtMs)
            .bind(result.offsetMinutes)
            .bind(result.verdict)
            .bind(result.reason)
            .bind(joinedFlags(result.flags))
            .bind(result.resultText)
            .bind(result.code)
            .bind(result.log)
            .bind(result.sessionId);
        if (inserted.step()) {
            inserted.run();
            return result;
        }
    }
    // Nothing inserted: the session has its result already, or there is no such session.
    auto stored = db.use(storedResultSql);
    if (stored.bind(result.sessionId).step())
        return readResult(stored, 0);
    return std::nullopt;
}

// The log's clock is kept as text in its shortest exact form, so that it reads back as the very
// number the page sent, which the replay compares with the log's own times.
template <class Db>
ReportFiling fileClockReport(Db& db, const std::string& sessionId, const ClockReportRecord& report,
                             const ReportLimits& limits)
{
    {
        auto state = db.use(reportStateSql);
        if (!state.bind(sessionId).bind(report.number).step())
            return ReportFiling::UnknownSession;
        const std::int64_t results = state.integer(0), repeated = state.integer(1), filed = state.integer(2),
                           lastAt = state.integer(3);
        state.run();
        if (repeated > 0)
            return ReportFiling::Filed;
        if (results > 0)
            return ReportFiling::Closed;
        if (filed >= limits.perSession)
            return ReportFiling::TooMany;
        if (filed > 0 && report.arrivedAtMs - lastAt < limits.spacingMs)
            return ReportFiling::TooSoon;
    }
    db.use(insertReportSql)
        .bind(sessionId)
        .bind(report.number)
        .bind(report.arrivedAtMs)
        .bind(shortestFixed(report.logMs))
        .bind(report.events)
        .bind(report.digest)
        .run();
    return ReportFiling::Filed;
}

template <class Db>
std::vector<ClockReportRecord> clockReports(Db& db, const std::string& sessionId)
{
    auto use = db.use(clockReportsSql);
    use.bind(sessionId);
    std::vector<ClockReportRecord> reports;
    while (use.step()) {
        ClockReportRecord report{use.integer(0), use.integer(1), 0, use.integer(3), use.text(4)};
        const std::string time = use.text(2);
        std::from_chars(time.data(), time.data() + time.size(), report.logMs);
        reports.push_back(std::move(report));
    }
    return reports;
}

// Hands the study's rows to `sink` as the statement yields them; for the store to run inside one
// read transaction.
template <class Db, class Sink>
void exportRows(Db& db, const std::string& name, std::int64_t studyId, const Sink& sink)
{
    auto rows = db.use(exportRowsSql);
    // Where the connection can, the rows come one at a time, not all at once.
    if constexpr (requires { rows.streaming(); })
        rows.streaming();
    rows.bind(studyId);
    ExportRow row;
    row.study = name;
    while (rows.step()) {
        row.link = rows.integer(0);
        row.participant = {rows.text(1), rows.text(2), rows.text(3), rows.text(4)};
        row.result = readResult(rows, 5);
        if (!sink(row))
            break;
    }
}

} // namespace brindova::server::steps
