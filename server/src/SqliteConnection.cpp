/*
 * Wraps the SQLite C API. Connection opens a database and prepares each SQL text once, caching it
 * by the literal's address. Use binds parameters, steps rows and resets the statement when it
 * goes. Transaction takes the write lock at once and rolls back unless committed. Every failing
 * call goes through fail, which turns a full database into StoreFull and anything else into
 * StoreError.
 */
#include "SqliteConnection.h"

#include "server/Store.h"

namespace brindova::server::sqlite {

void fail(sqlite3* db, int code, std::string_view doing)
{
    const std::string message =
        std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    // Extended result codes are on, so only the low byte is compared; an extended code whose low 8
    // bits equal SQLITE_FULL still gives StoreFull.
    if ((code & 0xff) == SQLITE_FULL)
        throw StoreFull(message);
    throw StoreError(message);
}

Use::~Use()
{
    // Reset, then clear, so the cached statement starts its next Use with no rows pending and no
    // earlier values bound.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

Use& Use::bind(std::int64_t value)
{
    // m_next counts parameters from 1 and advances even when a bind fails; bind calls must follow
    // the order of the parameters in the SQL.
    if (const int code = sqlite3_bind_int64(m_statement, m_next++, value); code != SQLITE_OK)
        fail(m_db, code, "binding a number");
    return *this;
}

Use& Use::bind(std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement is
    // stepped.
    if (const int code = sqlite3_bind_text(m_statement, m_next++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        code != SQLITE_OK)
        fail(m_db, code, "binding a text");
    return *this;
}

Use& Use::bind(const std::optional<int>& value)
{
    if (!value) {
        if (const int code = sqlite3_bind_null(m_statement, m_next++); code != SQLITE_OK)
            fail(m_db, code, "binding a null");
        return *this;
    }
    return bind(std::int64_t{*value});
}

Use& Use::bindBlob(const void* data, std::size_t size)
{
    if (const int code = sqlite3_bind_blob(m_statement, m_next++, data, static_cast<int>(size), SQLITE_TRANSIENT);
        code != SQLITE_OK)
        fail(m_db, code, "binding bytes");
    return *this;
}

bool Use::step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // fail never returns, so no value is needed after it.
    fail(m_db, code, "running a statement");
}

void Use::run()
{
    // Steps until SQLITE_DONE and discards any rows.
    while (step()) {
    }
}

std::string Use::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // A NULL column gives an empty string; the length comes from sqlite3_column_bytes, so embedded
    // zero bytes are kept.
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))) : std::string();
}

std::string_view Use::blob(int column) const
{
    // The view points into SQLite's own buffer and lasts only until the next step or the end of
    // this Use.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                 : std::string_view();
}

Connection::Connection(const std::string& path, bool readOnly)
{
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // With NOMUTEX, SQLite does not serialize calls on this connection, so one connection must not
    // be used from two threads at once.
    if (const int code = sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr); code != SQLITE_OK) {
        const std::string message = "opening the database " + path + ": " + sqlite3_errstr(code);
        // The handle may be set even when opening fails, so it is closed before throwing.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw StoreError(message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another process (a command beside the server) may hold the write lock for a moment.
    sqlite3_busy_timeout(m_db, 10000);
}

Connection::~Connection()
{
    // Statements are finalized first; otherwise sqlite3_close_v2 would keep the connection alive
    // until they were.
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

void Connection::exec(const char* sql)
{
    char* error = nullptr;
    if (const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &error); code != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        if ((code & 0xff) == SQLITE_FULL)
            throw StoreFull(message);
        throw StoreError(message);
    }
}

Use Connection::use(const char* sql)
{
    // The key is the pointer, not the text, so two equal strings at different addresses get two
    // statements.
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        sqlite3_stmt* statement = nullptr;
        if (const int code = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            code != SQLITE_OK)
            fail(m_db, code, "preparing a statement");
        found = m_statements.emplace(sql, statement).first;
    }
    return Use(m_db, found->second);
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.use("BEGIN IMMEDIATE").run();
}

Transaction::~Transaction()
{
    // A failed commit may have ended the transaction already.
    if (m_open && !sqlite3_get_autocommit(m_connection.handle()))
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    // If COMMIT throws, m_open stays true and the destructor rolls back whatever is still open.
    m_connection.use("COMMIT").run();
    m_open = false;
}

} // namespace brindova::server::sqlite
