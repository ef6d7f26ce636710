#include "server/SqliteStore.h"

#include "SqliteConnection.h"
#include "StoreSteps.h"

#include <algorithm>
#include <iterator>

namespace brindova::server {

using sqlite::Connection;
using sqlite::Transaction;

namespace {

// The schema's version in PRAGMA user_version; a later version adds its steps after these.
constexpr int schemaVersion = 2;

constexpr const char* schema = R"(
CREATE TABLE settings(
  name TEXT PRIMARY KEY,
  value BLOB NOT NULL);
CREATE TABLE studies(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  runs_per_link INTEGER NOT NULL,
  completion_url TEXT NOT NULL);
CREATE TABLE links(
  id INTEGER PRIMARY KEY,
  study_id INTEGER NOT NULL REFERENCES studies(id) ON DELETE CASCADE,
  number INTEGER NOT NULL,
  token_hash BLOB NOT NULL UNIQUE,
  runs_used INTEGER NOT NULL DEFAULT 0);
CREATE INDEX links_by_study ON links(study_id);
CREATE TABLE sessions(
  id TEXT PRIMARY KEY,
  link_id INTEGER NOT NULL REFERENCES links(id) ON DELETE CASCADE,
  seed INTEGER NOT NULL,
  opened_at_ms INTEGER NOT NULL,
  pid TEXT NOT NULL,
  prolific_pid TEXT NOT NULL,
  study_id TEXT NOT NULL,
  session_id TEXT NOT NULL);
CREATE INDEX sessions_by_link ON sessions(link_id);
CREATE TABLE results(
  row INTEGER PRIMARY KEY,
  session_id TEXT NOT NULL UNIQUE REFERENCES sessions(id) ON DELETE CASCADE,
  study_id INTEGER NOT NULL,
  received_at_ms INTEGER NOT NULL,
  offset_minutes INTEGER,
  verdict TEXT NOT NULL,
  reason TEXT NOT NULL,
  flags TEXT NOT NULL,
  result_text TEXT NOT NULL,
  code TEXT NOT NULL,
  log TEXT NOT NULL);
CREATE INDEX results_by_study ON results(study_id, row);
CREATE TABLE collector_logins(
  cookie_hash BLOB PRIMARY KEY,
  ends_at_ms INTEGER NOT NULL);
CREATE TABLE opening_counts(
  counter TEXT NOT NULL,
  minute INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY(counter, minute)) WITHOUT ROWID;
)";

// Each later version's step, from the version before it: migrations[0] brings version 1 to 2.
constexpr const char* migrations[] = {
    // The clock reports a page makes during play; the log's clock as text, exactly as it came.
    R"(
CREATE TABLE clock_reports(
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  number INTEGER NOT NULL,
  arrived_at_ms INTEGER NOT NULL,
  log_ms TEXT NOT NULL,
  events INTEGER NOT NULL,
  digest TEXT NOT NULL,
  PRIMARY KEY(session_id, number)) WITHOUT ROWID;
)",
};
static_assert(std::size(migrations) == schemaVersion - 1);

} // namespace

SqliteStore::SqliteStore(std::string path, Options options)
    : m_path(std::move(path)), m_connection(std::make_unique<Connection>(m_path, false))
{
    Connection& db = *m_connection;
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=FULL");
    db.exec("PRAGMA foreign_keys=ON");
    db.exec("PRAGMA secure_delete=ON");
    if (options.maxPages > 0)
        db.exec(("PRAGMA max_page_count=" + std::to_string(options.maxPages)).c_str());
    // Whichever process comes first makes the schema; the others find it made.
    Transaction transaction(db);
    auto version = db.use("PRAGMA user_version");
    version.step();
    const std::int64_t found = version.integer(0);
    if (found > schemaVersion)
        throw StoreError("the database has schema version " + std::to_string(found) + ", this server knows "
                         + std::to_string(schemaVersion));
    if (found == 0)
        db.exec(schema);
    for (std::int64_t version = std::max<std::int64_t>(found, 1); version < schemaVersion; ++version)
        db.exec(migrations[version - 1]);
    if (found != schemaVersion)
        db.exec(("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str());
    transaction.commit();
    m_reader = std::make_unique<Connection>(m_path, true);
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::setCollectorTokenHash(const TokenHash& hash)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    steps::setCollectorTokenHash(*m_connection, hash);
    transaction.commit();
}

std::optional<TokenHash> SqliteStore::collectorTokenHash()
{
    std::lock_guard lock(m_writing);
    return steps::collectorTokenHash(*m_connection);
}

void SqliteStore::addCollectorLogin(const TokenHash& cookie, std::int64_t endsAtMs)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    steps::addCollectorLogin(*m_connection, cookie, endsAtMs);
    transaction.commit();
}

bool SqliteStore::collectorLoginValid(const TokenHash& cookie, std::int64_t now)
{
    std::lock_guard lock(m_writing);
    return steps::collectorLoginValid(*m_connection, cookie, now);
}

void SqliteStore::removeCollectorLogin(const TokenHash& cookie)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    steps::removeCollectorLogin(*m_connection, cookie);
    transaction.commit();
}

void SqliteStore::createStudy(const StudySettings& study, const std::vector<TokenHash>& links)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    steps::insertLinks(*m_connection, steps::insertStudy(*m_connection, study), links);
    transaction.commit();
}

bool SqliteStore::deleteStudy(const std::string& name)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    if (!steps::deleteStudy(*m_connection, name))
        return false;
    transaction.commit();
    purgeRemovedPages();
    return true;
}

std::int64_t SqliteStore::eraseParticipant(const std::string& participant)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    const std::int64_t erased = steps::eraseParticipant(*m_connection, participant);
    transaction.commit();
    purgeRemovedPages();
    return erased;
}

void SqliteStore::purgeRemovedPages()
{
    m_connection->exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

std::vector<StudySummary> SqliteStore::studies()
{
    std::lock_guard lock(m_writing);
    return steps::studies(*m_connection);
}

OpenedSession SqliteStore::openSession(const TokenHash& link, const NewSession& session, const std::string& address,
                                       const OpeningLimits& limits)
{
    // The write transaction, taken at once, holds every other writer off: no row lock is needed.
    static constexpr char findLinkSql[] = BRINDOVA_FIND_LINK_SQL;
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    const OpenedSession opened = steps::openSession(*m_connection, findLinkSql, link, session, address, limits);
    transaction.commit();
    return opened;
}

std::optional<SessionRecord> SqliteStore::findSession(const std::string& id)
{
    std::lock_guard lock(m_reading);
    return steps::findSession(*m_reader, id);
}

std::optional<ResultRecord> SqliteStore::findResult(const std::string& sessionId)
{
    std::lock_guard lock(m_reading);
    return steps::findResult(*m_reader, sessionId);
}

ResultRecord SqliteStore::storeResultOnce(const ResultRecord& result)
{
    PendingResult mine{&result, {}, nullptr, false};
    std::unique_lock lock(m_pendingLock);
    m_pending.push_back(&mine);
    // The first caller to find no commit under way commits everything waiting, its own among it;
    // the others wait for the commit that carries theirs.
    while (!mine.done) {
        if (m_committing) {
            m_groupDone.wait(lock);
            continue;
        }
        m_committing = true;
        std::vector<PendingResult*> group;
        group.swap(m_pending);
        lock.unlock();
        commitGroup(group);
        lock.lock();
        for (PendingResult* pending : group)
            pending->done = true;
        m_committing = false;
        m_groupDone.notify_all();
    }
    if (mine.fault)
        std::rethrow_exception(mine.fault);
    return std::move(mine.stored);
}

void SqliteStore::commitGroup(const std::vector<PendingResult*>& group)
{
    try {
        std::lock_guard lock(m_writing);
        Connection& db = *m_connection;
        Transaction transaction(db);
        for (PendingResult* pending : group) {
            // The session's result stored before, or by an earlier one of this group.
            if (std::optional<ResultRecord> stored = steps::storeResultOnce(db, *pending->result))
                pending->stored = std::move(*stored);
            else
                pending->fault = std::make_exception_ptr(steps::noSession(*pending->result));
        }
        transaction.commit();
    } catch (...) {
        // Nothing of the group was written: each caller is told, and may try again.
        for (PendingResult* pending : group)
            pending->fault = std::current_exception();
    }
}

ReportFiling SqliteStore::fileClockReport(const std::string& sessionId, const ClockReportRecord& report,
                                          const ReportLimits& limits)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    const ReportFiling filed = steps::fileClockReport(*m_connection, sessionId, report, limits);
    transaction.commit();
    return filed;
}

std::vector<ClockReportRecord> SqliteStore::clockReports(const std::string& sessionId)
{
    // Read beside the writer, as the session is: the replay that needs them never waits on a flush.
    std::lock_guard lock(m_reading);
    return steps::clockReports(*m_reader, sessionId);
}

bool SqliteStore::exportStudy(const std::string& name, const std::function<bool(ExportRow&)>& sink)
{
    // A connection of its own: the rows are read while the server goes on writing.
    Connection db(m_path, true);
    // One read transaction: the export is one consistent picture, however long it takes.
    db.exec("BEGIN");
    const std::optional<std::int64_t> studyId = steps::findStudy(db, name);
    if (!studyId)
        return false;
    steps::exportRows(db, name, *studyId, sink);
    return true;
}

void SqliteStore::backup(const std::string& path)
{
    Connection source(m_path, true);
    Connection target(path, false);
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup)
        sqlite::fail(target.handle(), sqlite3_errcode(target.handle()), "starting the backup");
    // In steps, so that the writer is never held up for long; a step that finds the source busy
    // is tried again.
    int code = SQLITE_OK;
    do {
        code = sqlite3_backup_step(backup, 256);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            sqlite3_sleep(5);
    } while (code == SQLITE_OK || code == SQLITE_BUSY || code == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE)
        sqlite::fail(target.handle(), code, "copying the database");
}

} // namespace brindova::server
