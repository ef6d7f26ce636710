#pragma once

#include "server/Store.h"

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brindova::server::pg {

// A transaction the database gave up for another's sake (a serialization failure, a deadlock): run
// it again from its start.
class Retry : public StoreError {
public:
    using StoreError::StoreError;
};

// Throws Retry for 40001 and 40P01, StoreFull for a full disk (53100) and StoreError otherwise,
// naming what was done and the server's message (which never holds a password).
[[noreturn]] void fail(PGconn* db, const PGresult* result, std::string_view doing);

class Connection;

// One use of a prepared statement, as sqlite::Use: its parameters bound from $1 in order, then its
// rows stepped. The statement runs at the first step; `streaming` hands its rows over one at a
// time as the server sends them (single-row mode), so that memory stays flat however many.
class Use {
public:
    Use(Connection& connection, const std::string& name) : m_connection(connection), m_name(name) {}
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& bind(std::int64_t value);
    Use& bind(std::string_view text);
    Use& bind(const std::optional<int>& value);
    Use& bindBlob(const void* data, std::size_t size);
    Use& streaming();

    bool step();
    void run();

    std::int64_t integer(int column) const;
    bool isNull(int column) const { return PQgetisnull(m_result, m_row, column) != 0; }
    std::string text(int column) const;
    // A bytea column (its text form, \x and hex digits, decoded).
    std::string_view blob(int column) const;

private:
    void start();
    void clear();

    Connection& m_connection;
    const std::string& m_name;
    std::vector<std::string> m_values;
    std::vector<bool> m_isNull;
    std::vector<int> m_binary;
    bool m_started = false, m_streaming = false, m_done = false;
    PGresult* m_result = nullptr;
    int m_row = -1;
    mutable std::string m_bytes;
};

// A connection with its statements prepared once, on first use, and kept.
class Connection {
public:
    // `conninfo`: a postgresql:// URL or key=value words, as libpq reads them.
    explicit Connection(const std::string& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs statements without parameters (BEGIN, COMMIT, the schema).
    void exec(const char* sql);
    Use use(const char* sql);
    PGconn* handle() const { return m_db; }
    // False once the connection to the server is lost; the pool then makes a new one.
    bool healthy() const { return !m_cancelled && PQstatus(m_db) == CONNECTION_OK; }
    // Stops the statement that is running (an export whose reader went away). The connection is
    // not used again: a cancel that arrives late would stop whatever ran next on it.
    void cancel();

private:
    PGconn* m_db = nullptr;
    bool m_cancelled = false;
    std::unordered_map<const char*, std::string> m_statements; // keyed by the literal's address
};

// A transaction on one connection, rolled back unless committed. `begin` is the BEGIN statement
// with its isolation level.
class Transaction {
public:
    Transaction(Connection& connection, const char* begin);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    bool m_open = true;
};

} // namespace brindova::server::pg
