#include "server/PostgresStore.h"

#include "PostgresConnection.h"
#include "StoreSteps.h"

#include <chrono>
#include <random>
#include <thread>

namespace brindova::server {

using pg::Connection;
using pg::Transaction;

namespace {

// The same tables as SQLite's, in PostgreSQL's types. Each step brings the schema from the version
// before it to its own; a later version adds its steps at the end, never changes one.
constexpr const char* migrations[] = {
    R"(
CREATE TABLE settings(
  name text PRIMARY KEY,
  value bytea NOT NULL);
CREATE TABLE studies(
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  name text NOT NULL UNIQUE,
  runs_per_link integer NOT NULL,
  completion_url text NOT NULL);
CREATE TABLE links(
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  study_id bigint NOT NULL REFERENCES studies(id) ON DELETE CASCADE,
  number bigint NOT NULL,
  token_hash bytea NOT NULL UNIQUE,
  runs_used bigint NOT NULL DEFAULT 0);
CREATE INDEX links_by_study ON links(study_id);
CREATE TABLE sessions(
  id text PRIMARY KEY,
  link_id bigint NOT NULL REFERENCES links(id) ON DELETE CASCADE,
  seed bigint NOT NULL,
  opened_at_ms bigint NOT NULL,
  pid text NOT NULL,
  prolific_pid text NOT NULL,
  study_id text NOT NULL,
  session_id text NOT NULL);
CREATE INDEX sessions_by_link ON sessions(link_id);
CREATE TABLE results(
  row bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  session_id text NOT NULL UNIQUE REFERENCES sessions(id) ON DELETE CASCADE,
  study_id bigint NOT NULL,
  received_at_ms bigint NOT NULL,
  offset_minutes integer,
  verdict text NOT NULL,
  reason text NOT NULL,
  flags text NOT NULL,
  result_text text NOT NULL,
  code text NOT NULL,
  log text NOT NULL);
CREATE INDEX results_by_study ON results(study_id, row);
CREATE TABLE collector_logins(
  cookie_hash bytea PRIMARY KEY,
  ends_at_ms bigint NOT NULL);
CREATE TABLE opening_counts(
  counter text NOT NULL,
  minute bigint NOT NULL,
  count bigint NOT NULL,
  PRIMARY KEY(counter, minute));
)",
    // The clock reports a page makes during play; the log's clock as text, exactly as it came.
    R"(
CREATE TABLE clock_reports(
  session_id text NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  number bigint NOT NULL,
  arrived_at_ms bigint NOT NULL,
  log_ms text NOT NULL,
  events bigint NOT NULL,
  digest text NOT NULL,
  PRIMARY KEY(session_id, number));
)",
};
constexpr int knownVersion = static_cast<int>(std::size(migrations));

// The advisory lock that lets one starting server at a time look at the schema: "brindova" in ASCII.
constexpr std::int64_t schemaLock = 0x6272696e646f7661;

constexpr char lockSchemaSql[] = "SELECT pg_advisory_xact_lock($1)";
constexpr char schemaVersionSql[] = "SELECT coalesce(max(version), 0) FROM schema_version";
constexpr char setSchemaVersionSql[] = "INSERT INTO schema_version(version) VALUES ($1)";
// The link's row stays locked until the transaction ends: its runs are counted one opening at a time.
constexpr char findLinkSql[] = BRINDOVA_FIND_LINK_SQL " FOR UPDATE OF l";

constexpr const char* readCommitted = "BEGIN ISOLATION LEVEL READ COMMITTED";
// A single read needs no transaction of its own: the statement is one.
constexpr const char* oneStatement = nullptr;
// An export is one consistent picture of the study, however long it takes.
constexpr const char* snapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

constexpr int mostAttempts = 20;

} // namespace

// A connection borrowed for one call; given back when the call ends, unless it was lost.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : m_store(store), m_connection(store.borrow()) {}
    ~Lease()
    {
        if (m_connection->healthy())
            m_store.giveBack(std::move(m_connection));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& db() { return *m_connection; }

private:
    PostgresStore& m_store;
    std::unique_ptr<Connection> m_connection;
};

template <class Work>
auto PostgresStore::transact(const char* begin, Work&& work)
{
    thread_local std::minstd_rand jitter(std::random_device{}());
    for (int attempt = 1;; ++attempt) {
        try {
            Lease lease(*this);
            std::optional<Transaction> transaction;
            if (begin)
                transaction.emplace(lease.db(), begin);
            if constexpr (std::is_void_v<decltype(work(lease.db()))>) {
                work(lease.db());
                if (transaction)
                    transaction->commit();
                return;
            } else {
                auto value = work(lease.db());
                if (transaction)
                    transaction->commit();
                return value;
            }
        } catch (const pg::Retry&) {
            if (attempt == mostAttempts)
                throw StoreError("the database gave the transaction up " + std::to_string(mostAttempts) + " times");
            // Apart again, after a pause that grows and differs between the two.
            std::this_thread::sleep_for(std::chrono::microseconds(jitter() % (200 * attempt) + 50));
        }
    }
}

PostgresStore::PostgresStore(std::string conninfo) : m_conninfo(std::move(conninfo))
{
    // Whichever server starts first brings the schema up to date; the others wait for the lock,
    // then find it done.
    transact(readCommitted, [](Connection& db) {
        db.use(lockSchemaSql).bind(schemaLock).run();
        db.exec("CREATE TABLE IF NOT EXISTS schema_version(version integer PRIMARY KEY)");
        auto current = db.use(schemaVersionSql);
        current.step();
        const std::int64_t found = current.integer(0);
        current.run();
        if (found > knownVersion)
            throw StoreError("the database has schema version " + std::to_string(found) + ", this server knows "
                             + std::to_string(knownVersion));
        for (std::int64_t version = found + 1; version <= knownVersion; ++version) {
            db.exec(migrations[version - 1]);
            db.use(setSchemaVersionSql).bind(version).run();
        }
    });
}

PostgresStore::~PostgresStore() = default;

int PostgresStore::schemaVersion()
{
    return knownVersion;
}

std::unique_ptr<Connection> PostgresStore::borrow()
{
    {
        std::lock_guard lock(m_pooling);
        if (!m_idle.empty()) {
            std::unique_ptr<Connection> connection = std::move(m_idle.back());
            m_idle.pop_back();
            return connection;
        }
    }
    return std::make_unique<Connection>(m_conninfo);
}

void PostgresStore::giveBack(std::unique_ptr<Connection> connection)
{
    std::lock_guard lock(m_pooling);
    m_idle.push_back(std::move(connection));
}

void PostgresStore::setCollectorTokenHash(const TokenHash& hash)
{
    transact(readCommitted, [&](Connection& db) { steps::setCollectorTokenHash(db, hash); });
}

std::optional<TokenHash> PostgresStore::collectorTokenHash()
{
    return transact(oneStatement, [&](Connection& db) { return steps::collectorTokenHash(db); });
}

void PostgresStore::addCollectorLogin(const TokenHash& cookie, std::int64_t endsAtMs)
{
    transact(readCommitted, [&](Connection& db) { steps::addCollectorLogin(db, cookie, endsAtMs); });
}

bool PostgresStore::collectorLoginValid(const TokenHash& cookie, std::int64_t now)
{
    return transact(oneStatement, [&](Connection& db) { return steps::collectorLoginValid(db, cookie, now); });
}

void PostgresStore::removeCollectorLogin(const TokenHash& cookie)
{
    transact(readCommitted, [&](Connection& db) { steps::removeCollectorLogin(db, cookie); });
}

void PostgresStore::createStudy(const StudySettings& study, const std::vector<TokenHash>& links)
{
    transact(readCommitted, [&](Connection& db) { steps::insertLinks(db, steps::insertStudy(db, study), links); });
}

bool PostgresStore::deleteStudy(const std::string& name)
{
    const bool deleted = transact(readCommitted, [&](Connection& db) { return steps::deleteStudy(db, name); });
    if (deleted)
        vacuum();
    return deleted;
}

std::int64_t PostgresStore::eraseParticipant(const std::string& participant)
{
    const std::int64_t erased =
        transact(readCommitted, [&](Connection& db) { return steps::eraseParticipant(db, participant); });
    vacuum();
    return erased;
}

void PostgresStore::vacuum()
{
    Lease lease(*this);
    lease.db().exec("VACUUM results, clock_reports, sessions, links, studies");
}

std::vector<StudySummary> PostgresStore::studies()
{
    return transact(snapshot, [&](Connection& db) { return steps::studies(db); });
}

OpenedSession PostgresStore::openSession(const TokenHash& link, const NewSession& session, const std::string& address,
                                         const OpeningLimits& limits)
{
    return transact(readCommitted, [&](Connection& db) {
        return steps::openSession(db, findLinkSql, link, session, address, limits);
    });
}

std::optional<SessionRecord> PostgresStore::findSession(const std::string& id)
{
    return transact(oneStatement, [&](Connection& db) { return steps::findSession(db, id); });
}

std::optional<ResultRecord> PostgresStore::findResult(const std::string& sessionId)
{
    return transact(oneStatement, [&](Connection& db) { return steps::findResult(db, sessionId); });
}

ResultRecord PostgresStore::storeResultOnce(const ResultRecord& result)
{
    // Two servers storing one session's result at once: the second's insert waits for the first's
    // commit, then finds the row and answers with it.
    return transact(readCommitted, [&](Connection& db) {
        std::optional<ResultRecord> stored = steps::storeResultOnce(db, result);
        if (!stored)
            throw steps::noSession(result);
        return std::move(*stored);
    });
}

ReportFiling PostgresStore::fileClockReport(const std::string& sessionId, const ClockReportRecord& report,
                                            const ReportLimits& limits)
{
    // Two reports of one session at once may both pass the limits: they bound a flood, not a count
    // to the last report.
    return transact(readCommitted,
                    [&](Connection& db) { return steps::fileClockReport(db, sessionId, report, limits); });
}

std::vector<ClockReportRecord> PostgresStore::clockReports(const std::string& sessionId)
{
    return transact(oneStatement, [&](Connection& db) { return steps::clockReports(db, sessionId); });
}

bool PostgresStore::exportStudy(const std::string& name, const std::function<bool(ExportRow&)>& sink)
{
    // Not run again on a retry: the sink has taken rows by then. A read-only snapshot is never
    // given up for another's sake.
    Lease lease(*this);
    Connection& db = lease.db();
    Transaction transaction(db, snapshot);
    const std::optional<std::int64_t> studyId = steps::findStudy(db, name);
    if (!studyId)
        return false;
    steps::exportRows(db, name, *studyId, sink);
    // Read only: the transaction ends by rolling back, also when the reader stopped early.
    return true;
}

void PostgresStore::backup(const std::string&)
{
    throw StoreError("a PostgreSQL database is copied with pg_dump (pg_dump --format=custom --file FILE DATABASE), "
                     "not by brindova-results");
}

} // namespace brindova::server
