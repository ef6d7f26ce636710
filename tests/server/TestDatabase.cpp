/*
 * Gives the server's tests a database to run on: an SQLite file in the test's folder, or, when
 * BRINDOVA_TEST_POSTGRES names a state file with a socket folder in it, a PostgreSQL database made
 * for each TestDatabase. The state file is read once into a static Cluster, conninfo turns its
 * socket folder into connection URLs, and executeOn opens one connection per statement. The
 * constructor creates the database through the `postgres` database and the destructor drops it.
 * open, contents and execute each choose their path through onPostgres.
 */
#include "TestDatabase.h"

#include "server/OpenStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace brindova::server::test {

namespace {

// The cluster's socket folder and its programs' folder, read from the state file once.
struct Cluster {
    bool present = false;
    std::string socketFolder;
    std::string programs;
};

const Cluster& cluster()
{
    // The lambda runs only on the first call, so the state file is read once per process. Its
    // first line is the socket folder and its second the programs folder.
    static const Cluster found = [] {
        Cluster cluster;
        const char* state = std::getenv("BRINDOVA_TEST_POSTGRES");
        if (!state)
            return cluster;
        std::ifstream in(state);
        std::getline(in, cluster.socketFolder);
        std::getline(in, cluster.programs);
        // An empty first line or the word "absent" means no cluster. An unset variable leaves
        // `present` false too, so the tests run on SQLite.
        cluster.present = !cluster.socketFolder.empty() && cluster.socketFolder != "absent";
        return cluster;
    }();
    return found;
}

std::string conninfo(const std::string& database)
{
    // The host is the socket folder's path, so libpq connects through a Unix socket there. The
    // user is always brindova.
    return "postgresql:///" + database + "?host=" + cluster().socketFolder + "&user=brindova";
}

// Each call opens and closes its own connection. The error text is copied into `fault` before
// PQclear and PQfinish free it, and only then thrown.
void executeOn(const std::string& database, const std::string& sql)
{
    PGconn* db = PQconnectdb(conninfo(database).c_str());
    std::string fault;
    if (PQstatus(db) != CONNECTION_OK) {
        fault = PQerrorMessage(db);
    } else {
        PGresult* result = PQexec(db, sql.c_str());
        // Both kinds of success are accepted, so statements that return rows, such as a SELECT,
        // pass as well.
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
            fault = PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(db);
    if (!fault.empty())
        throw std::runtime_error("on the test's PostgreSQL: " + fault);
}

// Skips every test when the run asked for PostgreSQL and its server programs are not installed:
// the one case in which the PostgreSQL half of the suite does not run.
class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Skips only when the variable is set but no cluster was found. With the variable unset
        // the suite runs on SQLite and nothing is skipped.
        if (std::getenv("BRINDOVA_TEST_POSTGRES") && !cluster().present)
            GTEST_SKIP() << "PostgreSQL's server programs (postgresql-15) are not installed";
    }
};

// Registered during static initialisation, before any test starts. Google Test takes ownership of
// the environment.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

} // namespace

bool TestDatabase::onPostgres()
{
    return cluster().present;
}

// On SQLite, m_name and m_url stay empty. That is what url() returns there, and it tells the
// destructor there is nothing to drop.
TestDatabase::TestDatabase()
{
    if (!onPostgres())
        return;
    static std::atomic<int> made = 0;
    // The process id and the counter keep the names unique, both across test processes running at
    // once and across several databases in one process. For example, the second database made in
    // process 4242 is named test_4242_2.
    m_name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    // Created from the `postgres` database, because the new one cannot be connected to before it
    // exists.
    executeOn("postgres", "CREATE DATABASE " + m_name);
    m_url = conninfo(m_name);
}

TestDatabase::~TestDatabase()
{
    if (m_name.empty())
        return;
    // Any error is swallowed: a destructor that threw while a failed test unwinds would end the
    // whole run.
    try {
        executeOn("postgres", "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster goes with the test run.
    }
}

std::unique_ptr<Store> TestDatabase::open(const std::filesystem::path& folder, SqliteStore::Options options) const
{
    if (!onPostgres())
        return std::make_unique<SqliteStore>((DataFolder{folder}.database()).string(), options);
    std::unique_ptr<Store> store = openStore(DataFolder{folder}, m_url);
    // With maxPages 0 no trigger is made. With maxPages 2, for example, any insert into results
    // whose log is longer than 8192 is refused with the disk_full error code.
    if (options.maxPages > 0)
        execute("CREATE OR REPLACE FUNCTION refuse_when_full() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF length(NEW.log) > " + std::to_string(options.maxPages * 4096) + " THEN "
                "RAISE EXCEPTION 'could not extend file: No space left on device' USING ERRCODE = 'disk_full'; "
                "END IF; RETURN NEW; END $$; "
                "DROP TRIGGER IF EXISTS full_disk ON results; "
                "CREATE TRIGGER full_disk BEFORE INSERT ON results FOR EACH ROW EXECUTE FUNCTION refuse_when_full()");
    return store;
}

std::string TestDatabase::contents(const std::filesystem::path& folder) const
{
    if (!onPostgres()) {
        std::ifstream in(DataFolder{folder}.database(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The URL is quoted in single quotes so that the shell passes its `?` and `&` to pg_dump
    // untouched.
    const std::string command = cluster().programs + "/pg_dump --dbname='" + m_url + "'";
    FILE* dump = ::popen(command.c_str(), "r");
    if (!dump)
        throw std::runtime_error("cannot run pg_dump");
    std::string text;
    char buffer[65536];
    // Reads until fread returns 0, appending only the bytes actually read.
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, dump))
        text.append(buffer, read);
    // A nonzero exit status or an empty dump both count as failure.
    if (::pclose(dump) != 0 || text.empty())
        throw std::runtime_error("pg_dump failed");
    return text;
}

void TestDatabase::execute(const std::string& sql) const
{
    // Runs on the test's own database, not the `postgres` one, so it fails on SQLite, where m_name
    // is empty.
    executeOn(m_name, sql);
}

} // namespace brindova::server::test
