#include "server/SqliteStore.h"

#include "SqliteConnection.h"

#include <chrono>

namespace brindova::server {

using sqlite::Connection;
using sqlite::Transaction;

namespace {

// The schema's version in PRAGMA user_version; a later version adds its steps after these.
constexpr int schemaVersion = 1;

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

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ",") + word;
    return text;
}

std::vector<std::string> split(const std::string& text)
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

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The columns of a result row, in this order, in every query that reads one.
#define RESULT_COLUMNS "r.session_id, r.received_at_ms, r.offset_minutes, r.verdict, r.reason, r.flags, r.result_text, r.code"

ResultRecord readResult(const sqlite::Use& use, int first)
{
    ResultRecord result;
    result.sessionId = use.text(first);
    result.receivedAtMs = use.integer(first + 1);
    if (!use.isNull(first + 2))
        result.offsetMinutes = static_cast<int>(use.integer(first + 2));
    result.verdict = use.text(first + 3);
    result.reason = use.text(first + 4);
    result.flags = split(use.text(first + 5));
    result.resultText = use.text(first + 6);
    result.code = use.text(first + 7);
    return result;
}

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
    if (found == 0) {
        db.exec(schema);
        db.exec(("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str());
    } else if (found != schemaVersion) {
        throw StoreError("the database has schema version " + std::to_string(found) + ", this server knows "
                         + std::to_string(schemaVersion));
    }
    transaction.commit();
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::setCollectorTokenHash(const TokenHash& hash)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    m_connection->use("INSERT INTO settings(name, value) VALUES ('collector_token_sha256', ?) "
                      "ON CONFLICT(name) DO UPDATE SET value = excluded.value")
        .bindBlob(hash.data(), hash.size())
        .run();
    transaction.commit();
}

std::optional<TokenHash> SqliteStore::collectorTokenHash()
{
    std::lock_guard lock(m_writing);
    auto use = m_connection->use("SELECT value FROM settings WHERE name = 'collector_token_sha256'");
    if (!use.step())
        return std::nullopt;
    const std::string_view bytes = use.blob(0);
    TokenHash hash{};
    if (bytes.size() != hash.size())
        throw StoreError("the collector's token hash is damaged");
    std::copy(bytes.begin(), bytes.end(), hash.begin());
    return hash;
}

void SqliteStore::addCollectorLogin(const TokenHash& cookie, std::int64_t endsAtMs)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    m_connection->use("DELETE FROM collector_logins WHERE ends_at_ms < ?").bind(nowMs()).run();
    m_connection->use("INSERT INTO collector_logins(cookie_hash, ends_at_ms) VALUES (?, ?)")
        .bindBlob(cookie.data(), cookie.size())
        .bind(endsAtMs)
        .run();
    transaction.commit();
}

bool SqliteStore::collectorLoginValid(const TokenHash& cookie, std::int64_t now)
{
    std::lock_guard lock(m_writing);
    auto use = m_connection->use("SELECT 1 FROM collector_logins WHERE cookie_hash = ? AND ends_at_ms > ?");
    return use.bindBlob(cookie.data(), cookie.size()).bind(now).step();
}

void SqliteStore::removeCollectorLogin(const TokenHash& cookie)
{
    std::lock_guard lock(m_writing);
    Transaction transaction(*m_connection);
    m_connection->use("DELETE FROM collector_logins WHERE cookie_hash = ?").bindBlob(cookie.data(), cookie.size()).run();
    transaction.commit();
}

void SqliteStore::createStudy(const StudySettings& study, const std::vector<TokenHash>& links)
{
    std::lock_guard lock(m_writing);
    Connection& db = *m_connection;
    Transaction transaction(db);
    {
        auto existing = db.use("SELECT 1 FROM studies WHERE name = ?");
        if (existing.bind(study.name).step())
            throw StoreError("a study named " + study.name + " exists already");
    }
    db.use("INSERT INTO studies(name, runs_per_link, completion_url) VALUES (?, ?, ?)")
        .bind(study.name)
        .bind(std::int64_t{study.runsPerLink})
        .bind(study.completionUrl)
        .run();
    const std::int64_t studyId = sqlite3_last_insert_rowid(db.handle());
    std::int64_t number = 0;
    for (const TokenHash& link : links)
        db.use("INSERT INTO links(study_id, number, token_hash) VALUES (?, ?, ?)")
            .bind(studyId)
            .bind(++number)
            .bindBlob(link.data(), link.size())
            .run();
    transaction.commit();
}

bool SqliteStore::deleteStudy(const std::string& name)
{
    std::lock_guard lock(m_writing);
    Connection& db = *m_connection;
    Transaction transaction(db);
    std::int64_t studyId = 0;
    {
        auto found = db.use("SELECT id FROM studies WHERE name = ?");
        if (!found.bind(name).step())
            return false;
        studyId = found.integer(0);
    }
    // The results first: their rows are found by study, not through their sessions.
    db.use("DELETE FROM results WHERE study_id = ?").bind(studyId).run();
    db.use("DELETE FROM studies WHERE id = ?").bind(studyId).run();
    transaction.commit();
    purgeRemovedPages();
    return true;
}

std::int64_t SqliteStore::eraseParticipant(const std::string& participant)
{
    std::lock_guard lock(m_writing);
    Connection& db = *m_connection;
    Transaction transaction(db);
    db.use("DELETE FROM sessions WHERE pid = ?1 OR prolific_pid = ?1 OR study_id = ?1 OR session_id = ?1")
        .bind(participant)
        .run();
    const std::int64_t erased = sqlite3_changes64(db.handle());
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
    auto use = m_connection->use(
        "SELECT s.name, s.runs_per_link,"
        " (SELECT count(*) FROM links WHERE study_id = s.id),"
        " (SELECT count(*) FROM sessions JOIN links ON links.id = sessions.link_id WHERE links.study_id = s.id),"
        " (SELECT count(*) FROM results WHERE study_id = s.id AND verdict = 'verified'),"
        " (SELECT count(*) FROM results WHERE study_id = s.id AND verdict <> 'verified')"
        " FROM studies s ORDER BY s.id");
    std::vector<StudySummary> studies;
    while (use.step())
        studies.push_back({use.text(0), static_cast<int>(use.integer(1)), use.integer(2), use.integer(3), use.integer(4),
                           use.integer(5)});
    return studies;
}

OpenedSession SqliteStore::openSession(const TokenHash& link, const NewSession& session, const std::string& address,
                                       const OpeningLimits& limits)
{
    std::lock_guard lock(m_writing);
    Connection& db = *m_connection;
    Transaction transaction(db);
    std::int64_t linkId = 0, runsUsed = 0, runsPerLink = 0;
    OpenedSession opened;
    {
        auto found = db.use("SELECT l.id, l.runs_used, s.runs_per_link, s.completion_url FROM links l "
                            "JOIN studies s ON s.id = l.study_id WHERE l.token_hash = ?");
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
    const auto countThisMinute = [&](const std::string& counter) {
        db.use("DELETE FROM opening_counts WHERE counter = ? AND minute < ?").bind(counter).bind(minute).run();
        auto count = db.use("SELECT count FROM opening_counts WHERE counter = ? AND minute = ?");
        return count.bind(counter).bind(minute).step() ? count.integer(0) : 0;
    };
    const auto countOne = [&](const std::string& counter) {
        db.use("INSERT INTO opening_counts(counter, minute, count) VALUES (?, ?, 1) "
               "ON CONFLICT(counter, minute) DO UPDATE SET count = count + 1")
            .bind(counter)
            .bind(minute)
            .run();
    };
    // A refused attempt counts too: whoever tries a used-up link again and again is slowed as well.
    const std::int64_t fromAddress = countThisMinute(addressCounter);
    countOne(addressCounter);
    if (fromAddress >= limits.perAddress) {
        opened.outcome = Opening::TooManyFromAddress;
    } else if (runsPerLink > 0 && runsUsed >= runsPerLink) {
        opened.outcome = Opening::LinkUsedUp;
    } else if (countThisMinute(linkCounter) >= limits.perLink) {
        opened.outcome = Opening::TooManyForLink;
    } else {
        countOne(linkCounter);
        db.use("UPDATE links SET runs_used = runs_used + 1 WHERE id = ?").bind(linkId).run();
        db.use("INSERT INTO sessions(id, link_id, seed, opened_at_ms, pid, prolific_pid, study_id, session_id) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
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
    }
    transaction.commit();
    return opened;
}

std::optional<SessionRecord> SqliteStore::findSession(const std::string& id)
{
    std::lock_guard lock(m_writing);
    auto use = m_connection->use("SELECT se.seed, se.opened_at_ms, s.completion_url FROM sessions se "
                                 "JOIN links l ON l.id = se.link_id JOIN studies s ON s.id = l.study_id WHERE se.id = ?");
    if (!use.bind(id).step())
        return std::nullopt;
    return SessionRecord{id, static_cast<std::uint64_t>(use.integer(0)), use.integer(1), use.text(2)};
}

std::optional<ResultRecord> SqliteStore::findResult(const std::string& sessionId)
{
    std::lock_guard lock(m_writing);
    auto use = m_connection->use("SELECT " RESULT_COLUMNS ", r.log FROM results r WHERE r.session_id = ?");
    if (!use.bind(sessionId).step())
        return std::nullopt;
    ResultRecord result = readResult(use, 0);
    result.log = use.text(8);
    return result;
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
            const ResultRecord& result = *pending->result;
            // The session's result stored before, or by an earlier one of this group.
            auto stored = db.use("SELECT " RESULT_COLUMNS " FROM results r WHERE r.session_id = ?");
            if (stored.bind(result.sessionId).step()) {
                pending->stored = readResult(stored, 0);
                continue;
            }
            db.use("INSERT INTO results(session_id, study_id, received_at_ms, offset_minutes, verdict, reason, flags,"
                   " result_text, code, log) "
                   "SELECT se.id, l.study_id, ?, ?, ?, ?, ?, ?, ?, ? FROM sessions se JOIN links l ON l.id = se.link_id "
                   "WHERE se.id = ?")
                .bind(result.receivedAtMs)
                .bind(result.offsetMinutes)
                .bind(result.verdict)
                .bind(result.reason)
                .bind(joined(result.flags))
                .bind(result.resultText)
                .bind(result.code)
                .bind(result.log)
                .bind(result.sessionId)
                .run();
            if (sqlite3_changes(db.handle()) == 1)
                pending->stored = result;
            else
                pending->fault = std::make_exception_ptr(StoreError("no session " + result.sessionId + " to store a result for"));
        }
        transaction.commit();
    } catch (...) {
        // Nothing of the group was written: each caller is told, and may try again.
        for (PendingResult* pending : group)
            pending->fault = std::current_exception();
    }
}

bool SqliteStore::exportStudy(const std::string& name, const std::function<bool(const ExportRow&)>& sink)
{
    // A connection of its own: the rows are read while the server goes on writing.
    Connection db(m_path, true);
    std::int64_t studyId = 0;
    {
        auto found = db.use("SELECT id FROM studies WHERE name = ?");
        if (!found.bind(name).step())
            return false;
        studyId = found.integer(0);
    }
    // One read transaction: the export is one consistent picture, however long it takes.
    db.exec("BEGIN");
    auto rows = db.use("SELECT l.number, se.pid, se.prolific_pid, se.study_id, se.session_id, " RESULT_COLUMNS
                       " FROM results r JOIN sessions se ON se.id = r.session_id JOIN links l ON l.id = se.link_id"
                       " WHERE r.study_id = ? ORDER BY r.row");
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
