// The results server's figures, each beside its anchor in the same run (printed, not asserted):
//  1. verified submissions per second through HTTP, driven by wrk with genuine logs for sessions
//     opened ahead, beside a bare SQLite loop committing rows of the same size with the same
//     durability (WAL, synchronous=FULL, one transaction a row); then, with fresh sessions, the
//     latency of submissions sent at a fixed rate (300 a second);
//  2. the export of 1,000,000 rows by brindova-results export: rows per second and peak memory,
//     beside the sqlite3 shell writing the same rows as CSV;
//  3. the server's start (to its first /healthz answer) and its memory at rest, beside
//     brindova-code's start.
// Usage: bench_results_server [SUBMISSIONS] [EXPORT_ROWS] [RATE] [PACED]
//        (defaults 4000, 1000000, and 3000 submissions at a fixed 300 a second)
#include "server/LogAcceptor.h"
#include "server/ReplayJudge.h"
#include "server/ResultsHttpServer.h"
#include "server/SessionOpener.h"
#include "server/SqliteStore.h"
#include "testsupport/ScratchFolder.h"

#include "replay/GameLogJson.h"
#include "replay/HeadlessPlayer.h"
#include "resultcoder/Key.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

using namespace brindova::server;
using Steady = std::chrono::steady_clock;
using nlohmann::json;

namespace {

double secondsSince(Steady::time_point start)
{
    return std::chrono::duration<double>(Steady::now() - start).count();
}

struct Finished {
    double seconds = 0;
    long peakKilobytes = 0;
    int status = -1;
};

// Runs a program to its end, its output to `out` (or /dev/null), with the time it took and its
// peak resident memory, as /usr/bin/time reads it: a child's own rusage would count the memory of
// this process, which it was a copy of until it ran the program.
Finished runMeasured(std::vector<std::string> args, const std::string& out = "/dev/null",
                     std::vector<std::string> environment = {})
{
    const std::string peakFile = std::filesystem::temp_directory_path() / ("bench-peak-" + std::to_string(::getpid()));
    args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto start = Steady::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot run " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = secondsSince(start);
    long peak = 0;
    std::ifstream(peakFile) >> peak;
    std::filesystem::remove(peakFile);
    return {seconds, peak, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What wrk reported of one run through submit.lua.
struct WrkRun {
    bool ran = false;
    std::string median, p99, errors, report;
};

WrkRun runWrk(const brindova::test::ScratchFolder& folder, int port, const std::string& bodiesFile, int connections,
              int rate)
{
    const std::string script = std::string(BRINDOVA_BENCH_SOURCE) + "/submit.lua";
    const std::string wrkOut = (folder / "wrk.out").string();
    std::vector<std::string> environment = {"BODIES=" + bodiesFile, "THREADS=2",
                                            "CONNECTIONS=" + std::to_string(connections)};
    if (rate > 0)
        environment.push_back("RATE=" + std::to_string(rate));
    const Finished wrk = runMeasured({"wrk", "-t2", "-c" + std::to_string(connections), "-d30s", "--latency", "-s",
                                      script, "http://127.0.0.1:" + std::to_string(port) + "/"},
                                     wrkOut, environment);
    WrkRun run;
    run.report = readAll(wrkOut);
    std::smatch found;
    if (wrk.status != 0 || !std::regex_search(run.report, found, std::regex(R"(run: (\d+) requests in ([\d.]+) s; latency median ([\d.]+) ms, p99 ([\d.]+) ms)")))
        return run;
    run.ran = true;
    run.median = found[3];
    run.p99 = found[4];
    if (std::regex_search(run.report, found, std::regex("errors: [^\n]*")))
        run.errors = found[0];
    return run;
}

// The last stored row, and the seconds from the first stored row's arrival after `afterRow` to the
// last's: wrk's own duration runs to its -d, as its threads end only then.
std::pair<std::int64_t, double> arrivalSpan(const brindova::test::ScratchFolder& folder, std::int64_t afterRow)
{
    sqlite3* db = nullptr;
    sqlite3_open((folder / "submissions.sqlite").c_str(), &db);
    sqlite3_stmt* span = nullptr;
    sqlite3_prepare_v2(db, "SELECT max(row), max(received_at_ms) - min(received_at_ms) FROM results WHERE row > ?", -1,
                       &span, nullptr);
    sqlite3_bind_int64(span, 1, afterRow);
    sqlite3_step(span);
    const std::pair<std::int64_t, double> found{sqlite3_column_int64(span, 0), sqlite3_column_int64(span, 1) / 1000.0};
    sqlite3_finalize(span);
    sqlite3_close(db);
    return found;
}

// Writes one submission a line for `count` sessions opened on `link`, each with a genuine log of a
// game played on its seed; returns the logs' total size.
std::size_t writeBodies(SessionOpener& opener, const std::string& link, int count, int firstGame,
                        const std::string& path)
{
    std::size_t logBytes = 0;
    std::ofstream bodies(path);
    for (int i = 0; i < count; ++i) {
        const SessionOpener::Answer opened = opener.open({link, {}, "bench"});
        const std::string log =
            brindova::replay::gameLogJson(brindova::replay::playHeadlessGame(opened.seed, firstGame + i));
        logBytes += log.size();
        bodies << R"({"session":")" << opened.sessionId << R"(","offsetMinutes":60,"log":)" << log << "}\n";
    }
    return logBytes;
}

// 1. Verified submissions per second, as fast as they are answered; then the latency at a fixed
// rate of `rate` a second.
void submissions(const brindova::test::ScratchFolder& folder, int count, int rate, int paced)
{
    SqliteStore store((folder / "submissions.sqlite").string());
    const std::string link = newToken();
    store.createStudy({"bench", 0, ""}, {hashToken(link)});
    const ReplayJudge judge;
    // Sessions opened as long ago as a game lasts, so that their logs arrive in time.
    SessionOpener opener(store, {1 << 30, 1 << 30}, [] { return systemTimeMs() - 200'000; });
    LogAcceptor acceptor(store, judge, brindova::resultcoder::Key::random(), systemTimeMs);
    CollectorDesk desk(store, systemTimeMs);
    ResultsHttpServer server({opener, acceptor, desk, store}, {});
    const int port = server.bind("127.0.0.1", 0);
    std::thread serving([&] { server.serve(); });

    const std::string bodiesFile = (folder / "bodies.jsonl").string();
    const std::string pacedFile = (folder / "paced.jsonl").string();
    const std::size_t logBytes = writeBodies(opener, link, count, 0, bodiesFile);
    writeBodies(opener, link, paced, count, pacedFile);

    const WrkRun fast = runWrk(folder, port, bodiesFile, 16, 0);
    std::int64_t verified = 0, refused = 0;
    for (const StudySummary& study : store.studies())
        verified += study.verified, refused += study.refused;
    const auto [lastFastRow, seconds] = arrivalSpan(folder, 0);
    const int pacedConnections = 16;
    const WrkRun steady = runWrk(folder, port, pacedFile, pacedConnections, rate);
    std::int64_t pacedVerified = 0, pacedRefused = 0;
    for (const StudySummary& study : store.studies())
        pacedVerified += study.verified, pacedRefused += study.refused;
    pacedVerified -= verified;
    pacedRefused -= refused;
    const double pacedSeconds = arrivalSpan(folder, lastFastRow).second;
    server.stop();
    serving.join();

    if (!fast.ran) {
        std::printf("submissions: wrk failed:\n%s\n", fast.report.c_str());
        return;
    }
    std::printf("submissions: %lld verified, %lld refused of %d sent, logs of %zu bytes on average; wrk's %s\n",
                static_cast<long long>(verified), static_cast<long long>(refused), count, logBytes / count,
                fast.errors.c_str());
    std::printf("  verified submissions/s through HTTP (wrk -t2 -c16): %.0f   latency median %s ms, p99 %s ms\n",
                (verified - 1) / seconds, fast.median.c_str(), fast.p99.c_str());
    if (steady.ran)
        // wrk measures each request from its sending; a request held up behind a slow one is
        // sent late rather than counted as waiting (no correction for coordinated omission).
        std::printf("  at a fixed %d/s (wrk -c%d, each connection pausing %d ms before each request): %.0f/s sent,"
                    " %lld verified, %lld refused of %d; latency per request median %s ms, p99 %s ms; wrk's %s\n",
                    rate, pacedConnections, (1000 * pacedConnections + rate / 2) / rate,
                    (pacedVerified + pacedRefused - 1) / pacedSeconds, static_cast<long long>(pacedVerified),
                    static_cast<long long>(pacedRefused), paced,
                    steady.median.c_str(), steady.p99.c_str(), steady.errors.c_str());
    else
        std::printf("  at a fixed %d/s: wrk failed:\n%s\n", rate, steady.report.c_str());

    // The anchor: rows of the same size, each committed alone with the same durability.
    sqlite3* db = nullptr;
    sqlite3_open((folder / "bare.sqlite").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE rows(id INTEGER PRIMARY KEY, log TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows(log) VALUES (?)", -1, &insert, nullptr);
    const std::string row(logBytes / count, 'x');
    const auto start = Steady::now();
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_text(insert, 1, row.data(), static_cast<int>(row.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    const double bare = secondsSince(start);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::printf("  anchor: bare SQLite rows/s, one commit each, WAL + synchronous=FULL: %.0f\n", count / bare);
}

// 2. The export of many rows.
void exportRows(const brindova::test::ScratchFolder& folder, int rows)
{
    const std::filesystem::path data = folder / "export-data";
    std::filesystem::create_directories(data);
    {
        SqliteStore store((data / "results.sqlite").string());
        store.createStudy({"big", 0, ""}, {hashToken(newToken())});
    }
    sqlite3* db = nullptr;
    sqlite3_open((data / "results.sqlite").c_str(), &db);
    // Filled in one transaction: how fast the rows came in is not what is measured here.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* session = nullptr;
    sqlite3_stmt* result = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO sessions VALUES (?, 1, 7, 0, 'pid', 'prolific', '', '')", -1, &session, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO results(session_id, study_id, received_at_ms, offset_minutes, verdict, reason, flags,"
                           " result_text, code, log) VALUES (?, 1, 1765000000000, 180, 'verified', '', 'tab-hidden',"
                           " 'p: 12 20', 'J23EF-WAREE-0W19Y-4V5Q8-WAVYM', '')",
                       -1, &result, nullptr);
    for (int i = 0; i < rows; ++i) {
        const std::string id = newSessionId();
        for (sqlite3_stmt* statement : {session, result}) {
            sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
    }
    sqlite3_finalize(session);
    sqlite3_finalize(result);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // A file written beside the measuring, read once so that both runs find it in the page cache.
    runMeasured({"cat", (data / "results.sqlite").string()});

    for (const char* format : {"--csv", "--json"}) {
        std::vector<std::string> args = {BRINDOVA_RESULTS_PROGRAM, "export", "--data", data.string(), "--study", "big"};
        if (std::string(format) == "--json")
            args.push_back("--json");
        const Finished exported = runMeasured(args);
        std::printf("export of %d rows (%s): %.0f rows/s, peak memory %.1f MB (exit %d)\n", rows, format + 2,
                    rows / exported.seconds, exported.peakKilobytes / 1024.0, exported.status);
    }
    const Finished shell = runMeasured({"sqlite3", "-csv", (data / "results.sqlite").string(),
                                        "SELECT * FROM results JOIN sessions ON sessions.id = results.session_id"});
    std::printf("  anchor: the sqlite3 shell writing the same rows as CSV: %.0f rows/s, peak memory %.1f MB\n",
                rows / shell.seconds, shell.peakKilobytes / 1024.0);
}

// 3. Start and memory at rest.
void startAndIdle(const brindova::test::ScratchFolder& folder)
{
    const std::filesystem::path data = folder / "idle-data";
    runMeasured({BRINDOVA_RESULTS_PROGRAM, "init", "--data", data.string()});
    const int runs = 10;
    double started = 0;
    long restingKilobytes = 0;
    for (int run = 0; run < runs; ++run) {
        const std::string out = (folder / "serve.out").string();
        std::vector<std::string> args = {BRINDOVA_RESULTS_PROGRAM, "serve", "--data", data.string(), "--listen",
                                         "127.0.0.1:0"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const auto start = Steady::now();
        pid_t child = 0;
        posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int port = 0;
        const std::regex serving(R"(:(\d+)/)");
        for (;;) {
            std::smatch match;
            const std::string text = readAll(out);
            if (!port && std::regex_search(text, match, serving))
                port = std::stoi(match[1]);
            if (port) {
                httplib::Client client("127.0.0.1", port);
                if (auto answer = client.Get("/healthz"); answer && answer->status == 200)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        started += secondsSince(start);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmRSS:"))
                restingKilobytes = std::max(restingKilobytes, std::stol(line.substr(6)));
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
    double anchor = 0;
    for (int run = 0; run < runs; ++run)
        anchor += runMeasured({BRINDOVA_CODE_PROGRAM, "make", "p: 1 2"}).seconds;
    std::printf("server start to its first /healthz answer: %.1f ms (mean of %d); memory at rest %.1f MB\n",
                1000 * started / runs, runs, restingKilobytes / 1024.0);
    std::printf("  anchor: brindova-code make, start to end: %.1f ms\n", 1000 * anchor / runs);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::stoi(argv[1]) : 4000;
    const int rows = argc > 2 ? std::stoi(argv[2]) : 1'000'000;
    const int rate = argc > 3 ? std::stoi(argv[3]) : 300;
    const int paced = argc > 4 ? std::stoi(argv[4]) : 3000;
    brindova::test::ScratchFolder folder("bench-results-server");
    startAndIdle(folder);
    submissions(folder, count, rate, paced);
    exportRows(folder, rows);
}
