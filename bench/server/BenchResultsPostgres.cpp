// The results server on PostgreSQL, each figure beside its anchor in the same run (printed, not
// asserted), on a throwaway cluster with PostgreSQL's default durability (fsync, synchronous
// commit) made for the run and removed after it:
//  1. verified submissions per second through HTTP with one and with two `brindova-results serve`
//     processes on one PostgreSQL database, beside one process on SQLite, each posting the same
//     genuine logs (made by the headless player) for sessions opened ahead; beside pgbench's
//     simple-update rate (pgbench -N) on the same cluster;
//  2. the export of 1,000,000 rows from PostgreSQL by `brindova-results export` as a process: rows
//     per second and peak memory, beside psql's \copy of the same rows as CSV.
// Usage: bench_results_postgres [SUBMISSIONS] [EXPORT_ROWS]   (defaults 3000 and 1000000)
#include "server/Clock.h"
#include "server/DataFolder.h"
#include "server/OpenStore.h"
#include "server/Secrets.h"
#include "testsupport/ScratchFolder.h"

#include "replay/GameLogJson.h"
#include "replay/HeadlessPlayer.h"

#include <httplib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

extern char** environ;

using namespace brindova::server;
using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

const std::string program = BRINDOVA_RESULTS_PROGRAM;

double secondsSince(Steady::time_point start)
{
    return std::chrono::duration<double>(Steady::now() - start).count();
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

pid_t spawn(std::vector<std::string> args, const std::string& out, const std::string& err = "/dev/null")
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The programs' chatter (pgbench's progress, notices) stays out of the figures.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot run " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

struct Finished {
    double seconds = 0;
    long peakKilobytes = 0;
    int status = -1;
    double cpuSeconds = 0; // the program's own, user and system: what it cost apart from waiting
};

// Runs a program to its end with its time and its peak resident memory, as GNU time reads it.
Finished runMeasured(std::vector<std::string> args, const std::string& out = "/dev/null")
{
    const std::string peakFile = fs::temp_directory_path() / ("bench-peak-" + std::to_string(::getpid()));
    args.insert(args.begin(), {"/usr/bin/time", "-f", "%M %U %S", "-o", peakFile});
    const auto start = Steady::now();
    const pid_t child = spawn(args, out);
    int status = 0;
    ::waitpid(child, &status, 0);
    Finished finished{secondsSince(start), 0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    double user = 0, system = 0;
    std::ifstream(peakFile) >> finished.peakKilobytes >> user >> system;
    finished.cpuSeconds = user + system;
    fs::remove(peakFile);
    return finished;
}

int runQuietly(std::vector<std::string> args, const std::string& out = "/dev/null")
{
    int status = 0;
    ::waitpid(spawn(std::move(args), out), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The throwaway cluster: its socket folder and its programs' folder.
struct Cluster {
    std::string state, socketFolder, programs;
    std::string url(const std::string& database) const
    {
        return "postgresql:///" + database + "?host=" + socketFolder + "&user=brindova";
    }
    int psql(const std::string& database, const std::string& command, const std::string& out = "/dev/null") const
    {
        return runQuietly({programs + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", url(database), "-c", command}, out);
    }
};

// One serve process on `database`, its port read from its first line.
struct Serving {
    pid_t pid = 0;
    int port = 0;
    Serving(const fs::path& folder, const std::string& name, const DataFolder& data, const std::string& database)
    {
        const std::string out = (folder / (name + ".out")).string();
        std::vector<std::string> args = {program, "serve", "--data", data.path.string(), "--listen", "127.0.0.1:0"};
        if (!database.empty())
            args.insert(args.end(), {"--database", database});
        pid = spawn(args, out, (folder / (name + ".err")).string());
        const std::regex serving(R"(:(\d+)/)");
        const auto start = Steady::now();
        while (!port && secondsSince(start) < 30) {
            std::smatch match;
            const std::string text = readAll(out);
            if (std::regex_search(text, match, serving))
                port = std::stoi(match[1]);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!port)
            throw std::runtime_error("the server did not start");
    }
    ~Serving()
    {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

struct Game {
    std::uint64_t seed;
    std::string log;
};

// Posts one log for each game, each to a session opened ahead on the store, spread over the
// servers by 16 clients with kept-alive connections; prints the verified results per second.
double submissions(const fs::path& folder, const std::string& label, const DataFolder& data, const std::string& database,
                   int processes, const std::vector<Game>& games)
{
    std::vector<std::string> bodies;
    {
        const std::unique_ptr<Store> store = openStore(data, database);
        const std::string link = newToken();
        store->createStudy({label, 0, ""}, {hashToken(link)});
        // Opened as long ago as a game lasts, so that the logs arrive in time.
        const std::int64_t openedAt = systemTimeMs() - 200'000;
        for (const Game& game : games) {
            const NewSession session{newSessionId(), game.seed, openedAt, {}};
            store->openSession(hashToken(link), session, "bench", {1 << 30, 1 << 30});
            bodies.push_back(R"({"session":")" + session.id + R"(","offsetMinutes":60,"log":)" + game.log + "}");
        }
    }
    std::vector<std::unique_ptr<Serving>> servers;
    for (int i = 0; i < processes; ++i)
        servers.push_back(std::make_unique<Serving>(folder, label + std::to_string(i), data, database));
    constexpr int clients = 16;
    std::atomic<std::size_t> next = 0;
    std::atomic<int> answered = 0, failed = 0, resent = 0;
    const auto start = Steady::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", servers[c % processes]->port);
            client.set_keep_alive(true);
            client.set_read_timeout(60);
            for (std::size_t i; (i = next++) < bodies.size();) {
                // Sent again when the connection failed, as a page does: a result is stored once.
                auto sent = client.Post("/api/results", bodies[i], "application/json");
                for (int again = 0; !sent && again < 3; ++again, ++resent)
                    sent = client.Post("/api/results", bodies[i], "application/json");
                if (sent && sent->status == 200) {
                    ++answered;
                } else {
                    ++failed;
                    std::fprintf(stderr, "submission answered %d\n", sent ? sent->status : 0);
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    const double seconds = secondsSince(start);
    servers.clear();
    std::int64_t verified = 0;
    for (const StudySummary& study : openStore(data, database)->studies())
        if (study.name == label)
            verified = study.verified;
    const double rate = verified / seconds;
    std::printf("  %-34s %6.0f verified/s  (%lld of %zu verified, %d failed, %d sent again, %.1f s)\n", label.c_str(),
                rate, static_cast<long long>(verified), bodies.size(), failed.load(), resent.load(), seconds);
    return rate;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::stoi(argv[1]) : 3000;
    const int rows = argc > 2 ? std::stoi(argv[2]) : 1'000'000;
    brindova::test::ScratchFolder folder("bench-results-postgres");
    Cluster cluster{(folder / "cluster.state").string(), {}, {}};
    if (runQuietly({BRINDOVA_CLUSTER_SCRIPT, "start", cluster.state, "shared_buffers=128MB"}) != 0) {
        std::printf("cannot make a PostgreSQL cluster\n");
        return 1;
    }
    {
        std::ifstream in(cluster.state);
        std::getline(in, cluster.socketFolder);
        std::getline(in, cluster.programs);
    }
    if (cluster.socketFolder == "absent") {
        std::printf("PostgreSQL's server programs (postgresql-15) are not installed\n");
        return 1;
    }
    try {
        // The same genuine games for every run.
        std::vector<Game> games;
        std::size_t logBytes = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t seed = 0x9e3779b97f4a7c15ULL * (i + 1);
            games.push_back({seed, brindova::replay::gameLogJson(brindova::replay::playHeadlessGame(seed, i))});
            logBytes += games.back().log.size();
        }
        std::printf("verified submissions through HTTP, %d genuine logs of %zu bytes on average, 16 clients:\n", count,
                    logBytes / count);
        const DataFolder sqliteData{folder / "sqlite-data"};
        runQuietly({program, "init", "--data", sqliteData.path.string()});
        cluster.psql("postgres", "CREATE DATABASE results");
        const std::string database = cluster.url("results");
        const DataFolder postgresData{folder / "postgres-data"};
        runQuietly({program, "init", "--data", postgresData.path.string(), "--database", database});

        const double onSqlite = submissions(folder.path(), "SQLite, one process", sqliteData, "", 1, games);
        const double one = submissions(folder.path(), "PostgreSQL, one process", postgresData, database, 1, games);
        const double two = submissions(folder.path(), "PostgreSQL, two processes", postgresData, database, 2, games);
        std::printf("  two processes / one on PostgreSQL: %.2f; PostgreSQL / SQLite with one: %.2f\n", two / one,
                    one / onSqlite);

        cluster.psql("postgres", "CREATE DATABASE pgbench");
        runQuietly({cluster.programs + "/pgbench", "-i", "-q", "-s", "10", cluster.url("pgbench")});
        const std::string pgbenchOut = (folder / "pgbench.out").string();
        runQuietly({cluster.programs + "/pgbench", "-N", "-c", "8", "-j", "2", "-T", "10", cluster.url("pgbench")}, pgbenchOut);
        std::smatch tps;
        const std::string report = readAll(pgbenchOut);
        if (std::regex_search(report, tps, std::regex(R"(tps = ([\d.]+) \(without initial)")))
            std::printf("  anchor: pgbench -N -c 8 -j 2 (simple update, one commit each): %.0f transactions/s\n",
                        std::stod(tps[1]));
        else
            std::printf("  anchor: pgbench failed:\n%s\n", report.c_str());

        // 2. A study of many rows, filled in one statement: how fast they came in is not measured here.
        {
            openStore(postgresData, database)->createStudy({"big", 0, ""}, {hashToken(newToken())});
        }
        const std::string fill =
            "INSERT INTO sessions SELECT md5(i::text), l.id, 7, 0, 'pid', 'prolific', '', '' "
            "FROM generate_series(1, " + std::to_string(rows) + ") i, links l JOIN studies s ON s.id = l.study_id "
            "WHERE s.name = 'big'; "
            "INSERT INTO results(session_id, study_id, received_at_ms, offset_minutes, verdict, reason, flags, "
            "result_text, code, log) SELECT se.id, l.study_id, 1765000000000, 180, 'verified', '', 'tab-hidden', "
            "'p: 12 20', 'J23EF-WAREE-0W19Y-4V5Q8-WAVYM', '' FROM sessions se JOIN links l ON l.id = se.link_id "
            "JOIN studies s ON s.id = l.study_id WHERE s.name = 'big' ORDER BY se.id";
        if (cluster.psql("results", fill) != 0 || cluster.psql("results", "VACUUM ANALYZE") != 0)
            throw std::runtime_error("cannot fill the study");
        for (const bool json : {false, true}) {
            std::vector<std::string> args = {program, "export", "--data", postgresData.path.string(), "--database", database,
                                             "--study", "big"};
            if (json)
                args.push_back("--json");
            const Finished exported = runMeasured(args);
            std::printf("export of %d rows from PostgreSQL (%s): %.0f rows/s, peak memory %.1f MB, %.0f rows per second "
                        "of its own CPU (exit %d)\n",
                        rows, json ? "json" : "csv", rows / exported.seconds, exported.peakKilobytes / 1024.0,
                        rows / exported.cpuSeconds, exported.status);
        }
        const Finished copied = runMeasured(
            {cluster.programs + "/psql", "-X", "-q", "-d", database, "-c",
             "\\copy (SELECT * FROM results r JOIN sessions se ON se.id = r.session_id WHERE r.study_id = "
             "(SELECT id FROM studies WHERE name = 'big') ORDER BY r.row) TO STDOUT WITH CSV"});
        std::printf("  anchor: psql's \\copy of the same rows as CSV: %.0f rows/s, peak memory %.1f MB, %.0f rows per "
                    "second of its own CPU\n",
                    rows / copied.seconds, copied.peakKilobytes / 1024.0, rows / copied.cpuSeconds);
    } catch (const std::exception& error) {
        std::printf("the benchmark failed: %s\n", error.what());
    }
    runQuietly({BRINDOVA_CLUSTER_SCRIPT, "stop", cluster.state});
}
