#pragma once

#include "server/CollectorDesk.h"
#include "server/LogAcceptor.h"
#include "server/SessionOpener.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brindova::server {

// The largest request body taken: a 90-second game's log is a few thousand events, some hundred
// kilobytes; a longer body is refused unread.
inline constexpr std::size_t largestBody = 1 << 20;
// The deepest nesting of a JSON body; the log is three levels deep.
inline constexpr int deepestJson = 16;
// A clock report is a line of a few numbers and a digest.
inline constexpr std::size_t largestReportBody = 1024;

// The HTTP face of the server, thin: each route reads its request, asks the one class that
// decides (SessionOpener, LogAcceptor), and writes the answer.
//   GET  /healthz          "ok"
//   POST /api/sessions     {"link", "pid", "PROLIFIC_PID", "STUDY_ID", "SESSION_ID"}
//                          → {"session", "seed" (decimal text: 64 bits), "completionUrl"}
//                          or {"refusal", "message"} with 404, 410 or 429
//   POST /api/reports      {"session", "number", "logMs", "events", "digest"}: a clock report
//                          during play → 200 {"filed"}; 404, 409 (the result is in), 429
//   POST /api/results      {"session", "log", "offsetMinutes"}
//                          → {"verdict", "reason", "flags", "code", "completionUrl"}
//   GET  /play/<token>     the game's page; its files beside it under /play/
//   /collector/            the collector's view (CollectorDesk): login, studies, tables, downloads
// Every answer carries a content security policy; the API's answers are never cached.
class ResultsHttpServer {
public:
    struct Options {
        std::filesystem::path pageFolder; // the built game page; none: a short note in its place
        // Threads that serve connections, one each. The library bounds each read, not a
        // request's whole time, so a client sending a byte within each timeout holds its worker:
        // enough workers that a crowd of such clients still leaves room for the players (and
        // nginx in front, which takes whole requests, on the open internet).
        std::size_t workers = 256;
        int ioTimeoutSeconds = 10; // a client that sends or reads nothing for this long is dropped
        // The proxies in front (nginx) whose X-Real-IP and X-Forwarded-Proto are believed: exact
        // addresses in canonical text (canonicalAddress). From anyone else both are ignored.
        std::vector<std::string> trustedProxies;
    };

    // The classes that decide, which the routes ask.
    struct Deciders {
        SessionOpener& opener;
        LogAcceptor& acceptor;
        CollectorDesk& desk;
        Store& store; // read by the view's tables and downloads
    };

    ResultsHttpServer(Deciders deciders, Options options);
    ~ResultsHttpServer();
    ResultsHttpServer(const ResultsHttpServer&) = delete;
    ResultsHttpServer& operator=(const ResultsHttpServer&) = delete;

    // Binds to the address; port 0 lets the system pick one. Returns the port; throws
    // std::runtime_error when it cannot bind.
    int bind(const std::string& host, int port);
    // Serves until stop() is called from another thread or a signal handler's helper.
    void serve();
    void stop();

private:
    struct Routes;
    std::unique_ptr<Routes> m_routes;
};

} // namespace brindova::server
