#pragma once

#include "server/DataFolder.h"
#include "server/SqliteStore.h"
#include "server/Store.h"

#include <filesystem>
#include <memory>
#include <string>

namespace brindova::server::test {

// The database the server's tests run on. SQLite in the test's folder, unless the environment
// names a PostgreSQL cluster the test run made (BRINDOVA_TEST_POSTGRES, the state file that
// tests/server/postgres-cluster writes): then a fresh database of the test's own in it, dropped when
// the test ends. The whole suite runs once each way.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    static bool onPostgres();

    // For brindova-results' --database: empty on SQLite.
    const std::string& url() const { return m_url; }

    // The store on this database. On SQLite the file lies in `folder` as the data folder names it;
    // `options.maxPages` limits its size. On PostgreSQL the same limit refuses, as a full disk
    // would, any row whose log is larger than that many 4 KB pages.
    std::unique_ptr<Store> open(const std::filesystem::path& folder, SqliteStore::Options options = {}) const;

    // Everything the database holds, as bytes to search: the SQLite file itself, or PostgreSQL's
    // pg_dump of the database.
    std::string contents(const std::filesystem::path& folder) const;

    // Runs SQL on PostgreSQL beside the store (what a test sets up around it).
    void execute(const std::string& sql) const;

private:
    std::string m_name;
    std::string m_url;
};

} // namespace brindova::server::test
