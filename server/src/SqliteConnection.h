#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brindova::server::sqlite {

// Throws StoreFull for SQLITE_FULL and StoreError for any other fault, naming what was done.
[[noreturn]] void fail(sqlite3* db, int code, std::string_view doing);

// One use of a prepared statement: its parameters bound from 1 in order, then its rows stepped;
// reset for the next use when it goes.
class Use {
public:
    Use(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& bind(std::int64_t value);
    Use& bind(std::string_view text);
    Use& bind(const std::optional<int>& value);
    Use& bindBlob(const void* data, std::size_t size);

    // True while there is a row to read.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    std::string text(int column) const;
    std::string_view blob(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement;
    int m_next = 1;
};

// A database connection with its statements prepared once and kept.
class Connection {
public:
    // `readOnly` opens an existing database for reading.
    Connection(const std::string& path, bool readOnly);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql);
    Use use(const char* sql);
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements; // keyed by the literal's address
};

// A write transaction, taken at once (BEGIN IMMEDIATE) so that two writers never deadlock on an
// upgrade; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    bool m_open = true;
};

} // namespace brindova::server::sqlite
