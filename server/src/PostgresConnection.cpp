/*
 * Wraps libpq. `Connection` opens a session and prepares each SQL text once under a generated
 * name. `Use` binds parameters for such a statement, runs it at the first `step`, and reads rows
 * either from one whole result or one at a time in single-row mode. `Transaction` sends BEGIN and
 * rolls back unless `commit` ran. Every failure goes through `fail`, which maps the SQLSTATE to
 * `Retry`, `StoreFull` or `StoreError`. An abandoned streaming `Use` cancels the query and drains
 * the rest, after which the connection reports itself unhealthy.
 */
#include "PostgresConnection.h"

#include <charconv>
#include <cstring>

namespace brindova::server::pg {

namespace {

// A null message becomes empty; trailing newlines and spaces are cut so the text joins neatly
// after "doing: ".
std::string trimmed(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool succeeded(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    // `PGRES_SINGLE_TUPLE` counts as success, since streamed rows arrive with that status.
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
}

} // namespace

void fail(PGconn* db, const PGresult* result, std::string_view doing)
{
    // The result's own message is preferred; the connection's message is used when there is no
    // result or it is empty.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = trimmed(result ? PQresultErrorMessage(result) : nullptr);
    if (message.empty())
        message = trimmed(db ? PQerrorMessage(db) : "no connection");
    message = std::string(doing) + ": " + message;
    const std::string_view code = state ? state : "";
    // These codes are a serialization failure and a deadlock; the whole transaction can be run
    // again.
    if (code == "40001" || code == "40P01")
        throw Retry(message);
    if (code == "53100")
        throw StoreFull(message);
    throw StoreError(message);
}

Use::~Use()
{
    // Only a streaming use that began and never reached its end leaves results pending; libpq runs
    // no other command until they are read.
    if (m_streaming && m_started && !m_done) {
        // The reader stopped early: the server stops sending, and what it sent already is read away.
        m_connection.cancel();
        clear();
        while (PGresult* rest = PQgetResult(m_connection.handle()))
            PQclear(rest);
    }
    clear();
}

void Use::clear()
{
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
}

Use& Use::bind(std::int64_t value)
{
    // Every parameter is sent in text format (0), so an integer is sent as its decimal digits.
    m_values.push_back(std::to_string(value));
    m_isNull.push_back(false);
    m_binary.push_back(0);
    return *this;
}

Use& Use::bind(std::string_view text)
{
    m_values.emplace_back(text);
    m_isNull.push_back(false);
    m_binary.push_back(0);
    return *this;
}

// An empty optional binds SQL NULL; `start` then passes a null pointer for it.
Use& Use::bind(const std::optional<int>& value)
{
    if (value)
        return bind(std::int64_t{*value});
    m_values.emplace_back();
    m_isNull.push_back(true);
    m_binary.push_back(0);
    return *this;
}

// Format 1 sends the bytes raw with their exact length, so zero bytes survive.
Use& Use::bindBlob(const void* data, std::size_t size)
{
    m_values.emplace_back(static_cast<const char*>(data), size);
    m_isNull.push_back(false);
    m_binary.push_back(1);
    return *this;
}

Use& Use::streaming()
{
    m_streaming = true;
    return *this;
}

// The pointers refer into `m_values`, which does not change during this call, so they stay valid
// while libpq reads them.
void Use::start()
{
    m_started = true;
    const int count = static_cast<int>(m_values.size());
    std::vector<const char*> values(count);
    std::vector<int> lengths(count);
    for (int i = 0; i < count; ++i) {
        values[i] = m_isNull[i] ? nullptr : m_values[i].data();
        lengths[i] = static_cast<int>(m_values[i].size());
    }
    PGconn* db = m_connection.handle();
    if (m_streaming) {
        // The last argument asks for text results, which is why `blob` has to decode bytea.
        if (!PQsendQueryPrepared(db, m_name.c_str(), count, values.data(), lengths.data(), m_binary.data(), 0))
            fail(db, nullptr, "sending a statement");
        // Single-row mode must be set right after sending, before any result is read.
        if (!PQsetSingleRowMode(db))
            fail(db, nullptr, "reading a statement's rows one at a time");
        return;
    }
    m_result = PQexecPrepared(db, m_name.c_str(), count, values.data(), lengths.data(), m_binary.data(), 0);
    // The failed result is taken out of `m_result` so that only the catch block frees it, once,
    // before the exception leaves.
    if (!succeeded(m_result)) {
        PGresult* failed = m_result;
        m_result = nullptr;
        try {
            fail(db, failed, "running a statement");
        } catch (...) {
            PQclear(failed);
            throw;
        }
    }
}

bool Use::step()
{
    if (m_done)
        return false;
    if (!m_started) {
        start();
        if (!m_streaming) {
            // Starting at -1 lets the first increment land on row 0.
            m_row = -1;
        }
    }
    if (!m_streaming) {
        if (++m_row < PQntuples(m_result))
            return true;
        m_done = true;
        return false;
    }
    // Each streamed row is its own result, freed before the next is fetched, so only one row is
    // held at a time.
    clear();
    PGconn* db = m_connection.handle();
    m_result = PQgetResult(db);
    m_row = 0;
    // After the last row libpq sends a `PGRES_TUPLES_OK` with no rows and then null; any other
    // status ends the stream as an error.
    if (m_result && PQresultStatus(m_result) == PGRES_SINGLE_TUPLE)
        return true;
    m_done = true;
    PGresult* last = m_result;
    m_result = nullptr;
    // Draining until null frees the connection for its next command.
    while (PGresult* rest = PQgetResult(db))
        PQclear(rest);
    if (last && PQresultStatus(last) == PGRES_TUPLES_OK) {
        PQclear(last);
        return false;
    }
    try {
        fail(db, last, "reading a statement's rows");
    } catch (...) {
        if (last)
            PQclear(last);
        throw;
    }
}

void Use::run()
{
    while (step()) {
    }
}

std::int64_t Use::integer(int column) const
{
    // An empty or non-numeric value leaves 0, since the parse result is not checked.
    const char* text = PQgetvalue(m_result, m_row, column);
    std::int64_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

std::string Use::text(int column) const
{
    // The length comes from `PQgetlength`, so embedded zero bytes are kept.
    return std::string(PQgetvalue(m_result, m_row, column), static_cast<std::size_t>(PQgetlength(m_result, m_row, column)));
}

// The view points into `m_bytes` and stays valid only until the next `blob` call on this `Use`.
std::string_view Use::blob(int column) const
{
    std::size_t size = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, m_row, column)), &size);
    if (!bytes)
        throw StoreError("reading bytes: out of memory");
    m_bytes.assign(reinterpret_cast<const char*>(bytes), size);
    PQfreemem(bytes);
    return m_bytes;
}

Connection::Connection(const std::string& conninfo)
{
    m_db = PQconnectdb(conninfo.c_str());
    if (PQstatus(m_db) != CONNECTION_OK) {
        // libpq's message names the host and the user, never the password.
        const std::string message = "connecting to the PostgreSQL database: " + trimmed(PQerrorMessage(m_db));
        // The handle is freed even when connecting failed, because `PQconnectdb` allocates it
        // either way.
        PQfinish(m_db);
        m_db = nullptr;
        throw StoreError(message);
    }
    // Nothing the server says is printed on the terminal behind the program's back.
    PQsetNoticeProcessor(m_db, [](void*, const char*) {}, nullptr);
}

Connection::~Connection()
{
    PQfinish(m_db);
}

void Connection::exec(const char* sql)
{
    PGresult* result = PQexec(m_db, sql);
    if (!succeeded(result)) {
        try {
            fail(m_db, result, "running a statement");
        } catch (...) {
            PQclear(result);
            throw;
        }
    }
    PQclear(result);
}

Use Connection::use(const char* sql)
{
    // Keyed by pointer, so equal SQL at two addresses is prepared twice. Names follow the map's
    // size, so the third statement becomes "s2".
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        const std::string name = "s" + std::to_string(m_statements.size());
        PGresult* prepared = PQprepare(m_db, name.c_str(), sql, 0, nullptr);
        if (!succeeded(prepared)) {
            try {
                fail(m_db, prepared, "preparing a statement");
            } catch (...) {
                PQclear(prepared);
                throw;
            }
        }
        PQclear(prepared);
        found = m_statements.emplace(sql, name).first;
    }
    // `Use` holds a reference to the stored name; unordered_map nodes keep their address across
    // rehashing.
    return Use(*this, found->second);
}

void Connection::cancel()
{
    // Set before sending the cancel, so `healthy` is false even if the cancel cannot be sent.
    m_cancelled = true;
    if (PGcancel* cancel = PQgetCancel(m_db)) {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
}

Transaction::Transaction(Connection& connection, const char* begin) : m_connection(connection)
{
    m_connection.exec(begin);
}

Transaction::~Transaction()
{
    // Rolls back only an uncommitted transaction on a live connection; the ROLLBACK's result is
    // ignored.
    if (m_open && PQstatus(m_connection.handle()) == CONNECTION_OK) {
        PGresult* result = PQexec(m_connection.handle(), "ROLLBACK");
        PQclear(result);
    }
}

void Transaction::commit()
{
    // Cleared before COMMIT, so a COMMIT that throws is not followed by a ROLLBACK from the
    // destructor.
    m_open = false;
    m_connection.exec("COMMIT");
}

} // namespace brindova::server::pg
