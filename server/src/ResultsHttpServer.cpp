#include "server/ResultsHttpServer.h"

#include "CollectorPages.h"
#include "SubmissionBody.h"
#include "server/RequestOrigin.h"
#include "server/StudyExport.h"

#include "replay/GameLogJson.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace brindova::server {

namespace {

using nlohmann::json;

// The policy of every answer but the page's: nothing to run, nothing to frame.
constexpr const char* apiPolicy = "default-src 'none'; connect-src 'self'; frame-ancestors 'none'";
// The page's when it states none of its own.
constexpr const char* defaultPagePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'";

// The page's policy is the one its meta element states (web/game/index.html, with the hash of
// its inlined style put in by its build), so that the header and the element agree; the header
// adds what an element cannot say: no framing.
std::string pagePolicyOf(const std::filesystem::path& pageFolder)
{
    std::ifstream in(pageFolder / "index.html", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string marker = "http-equiv=\"Content-Security-Policy\" content=\"";
    const std::size_t start = page.find(marker);
    std::string policy = defaultPagePolicy;
    if (start != std::string::npos) {
        const std::size_t end = page.find('"', start + marker.size());
        if (end != std::string::npos)
            policy = page.substr(start + marker.size(), end - start - marker.size());
    }
    return policy + "; frame-ancestors 'none'";
}

// Participant ids and link tokens are short; anything longer is no id.
constexpr std::size_t longestId = 256;
// The seconds a client is asked to wait when the disk is full or it opens too many sessions.
constexpr const char* retryAfterFull = "30";
constexpr const char* retryAfterLimit = "60";
// Requests one connection may carry before the server closes it (nginx's own default for its
// clients); an idle connection is closed after the keep-alive timeout however many it carried.
constexpr std::size_t keepAliveRequests = 1000;

void secure(httplib::Response& response, const char* policy)
{
    response.set_header("Content-Security-Policy", policy);
    response.set_header("X-Content-Type-Options", "nosniff");
    // A study link carries its token in its path: no page may pass it on as a referrer.
    response.set_header("Referrer-Policy", "no-referrer");
}

void answer(httplib::Response& response, int status, const json& body)
{
    response.status = status;
    secure(response, apiPolicy);
    response.set_header("Cache-Control", "no-store");
    response.set_content(body.dump(), "application/json");
}

// Counts the nesting of a JSON text outside its strings, without parsing it, so that a body
// nested a million deep is refused before the parser's recursion meets it.
bool nestedWithin(std::string_view text, int deepest)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The body as a JSON object, or none: not JSON, not UTF-8, nested too deep, or no object.
std::optional<json> objectBody(const httplib::Request& request)
{
    if (!nestedWithin(request.body, deepestJson))
        return std::nullopt;
    json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return std::nullopt;
    return body;
}

std::string shortText(const json& body, const char* name)
{
    const auto found = body.find(name);
    if (found == body.end() || !found->is_string())
        return {};
    const std::string& text = found->get_ref<const std::string&>();
    return text.size() <= longestId ? text : std::string();
}

std::string contentType(const std::filesystem::path& file)
{
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".mjs", "text/javascript"},
        {".css", "text/css"},                  {".wasm", "application/wasm"}, {".json", "application/json"},
        {".woff2", "font/woff2"},              {".png", "image/png"},       {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},              {".mp3", "audio/mpeg"},      {".ogg", "audio/ogg"},
        {".webm", "video/webm"},               {".mp4", "video/mp4"},       {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
    };
    const std::string extension = file.extension().string();
    for (const auto& [name, type] : types)
        if (extension == name)
            return type;
    return "application/octet-stream";
}

// A file's name under the page folder: plain names in folders, no way up or out.
bool plainRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.size() > 200)
        return false;
    for (char c : path)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '/'))
            return false;
    return path.find("..") == std::string_view::npos && path.find("//") == std::string_view::npos;
}

constexpr const char* missingPage =
    "<!doctype html><html lang=\"ru\"><meta charset=\"utf-8\"><title>Brindova</title>"
    "<p>Страница игры ещё не собрана на этом сервере.</p></html>\n";


constexpr const char* loginCookie = "brindova_collector";
// The rows of a study the view's page holds; its script then shows them all (from the JSON
// download), and the downloads carry all.
constexpr std::size_t rowsShown = 500;

std::string cookieOf(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Cookie");
    const std::string wanted = std::string(loginCookie) + "=";
    std::size_t start = 0;
    while (start < header.size()) {
        while (start < header.size() && header[start] == ' ')
            ++start;
        std::size_t end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        if (header.compare(start, wanted.size(), wanted) == 0)
            return header.substr(start + wanted.size(), end - start - wanted.size());
        start = end + 1;
    }
    return {};
}

void html(httplib::Response& response, int status, const std::string& body)
{
    response.status = status;
    secure(response, pages::policy);
    response.set_header("Cache-Control", "no-store");
    response.set_content(body, "text/html; charset=utf-8");
}

void seeOther(httplib::Response& response, const std::string& where)
{
    response.status = 303;
    secure(response, pages::policy);
    response.set_header("Location", where);
}

} // namespace

struct ResultsHttpServer::Routes {
    SessionOpener& opener;
    LogAcceptor& acceptor;
    CollectorDesk& desk;
    Store& store;
    Options options;
    std::string pagePolicy;
    httplib::Server http;

    Routes(Deciders d, Options op)
        : opener(d.opener), acceptor(d.acceptor), desk(d.desk), store(d.store), options(std::move(op)),
          pagePolicy(pagePolicyOf(options.pageFolder))
    {
    }

    RequestOrigin originOf(const httplib::Request& request) const
    {
        return requestOrigin(request.remote_addr, options.trustedProxies,
                             {request.get_header_value("X-Real-IP"), request.get_header_value("X-Forwarded-Proto")});
    }

    bool behindHttps(const httplib::Request& request) const { return originOf(request).overHttps; }

    // A POST of the view: from a page of this server (its Origin, when the browser sends one)
    // and carrying the login's form token.
    bool formFromTheView(const httplib::Request& request, const std::string& cookie) const
    {
        const std::string origin = request.get_header_value("Origin");
        const std::string host = request.get_header_value("Host");
        if (!origin.empty() && origin != "http://" + host && origin != "https://" + host)
            return false;
        return CollectorDesk::formTokenMatches(cookie, request.get_param_value("form"));
    }

    std::optional<StudySummary> studyNamed(const std::string& name)
    {
        for (StudySummary& summary : store.studies())
            if (summary.name == name)
                return summary;
        return std::nullopt;
    }

    void collectorRoutes()
    {
        http.Get("/collector/style.css", [](const httplib::Request&, httplib::Response& response) {
            secure(response, pages::policy);
            response.set_content(pages::styleSheet(), "text/css");
        });
        // The view's table (the collector's page's own, web/collector/view.ts), built into the game's
        // page folder; without it the study's page shows its first rows, unsorted.
        for (const auto& [route, file] : {std::pair{"/collector/view.js", "collector/view.js"},
                                          std::pair{"/collector/view.css", "collector/view.css"}}) {
            const std::string built = file;
            http.Get(route, [this, built](const httplib::Request&, httplib::Response& response) { page(built, response); });
        }
        http.Get("/collector/", [this](const httplib::Request& request, httplib::Response& response) {
            guarded(request, response, [this](const httplib::Request& q, httplib::Response& r) {
                const std::string cookie = cookieOf(q);
                if (!desk.loggedIn(cookie))
                    return html(r, 200, pages::login(false));
                html(r, 200, pages::studies(store.studies(), CollectorDesk::formToken(cookie), ""));
            });
        });
        http.Post("/collector/login", [this](const httplib::Request& request, httplib::Response& response) {
            guarded(request, response, [this](const httplib::Request& q, httplib::Response& r) {
                const std::optional<std::string> cookie = desk.logIn(q.get_param_value("token"));
                if (!cookie)
                    return html(r, 403, pages::login(true));
                r.set_header("Set-Cookie", std::string(loginCookie) + "=" + *cookie
                                               + "; Path=/collector/; HttpOnly; SameSite=Strict; Max-Age="
                                               + std::to_string(CollectorDesk::loginMs / 1000)
                                               + (behindHttps(q) ? "; Secure" : ""));
                seeOther(r, "/collector/");
            });
        });
        http.Post("/collector/logout", [this](const httplib::Request& request, httplib::Response& response) {
            guarded(request, response, [this](const httplib::Request& q, httplib::Response& r) {
                const std::string cookie = cookieOf(q);
                if (!formFromTheView(q, cookie))
                    return html(r, 403, pages::login(false));
                desk.logOut(cookie);
                r.set_header("Set-Cookie", std::string(loginCookie) + "=; Path=/collector/; HttpOnly; SameSite=Strict; Max-Age=0");
                seeOther(r, "/collector/");
            });
        });
        http.Post("/collector/studies", [this](const httplib::Request& request, httplib::Response& response) {
            guarded(request, response, [this](const httplib::Request& q, httplib::Response& r) {
                const std::string cookie = cookieOf(q);
                if (!desk.loggedIn(cookie) || !formFromTheView(q, cookie))
                    return html(r, 403, pages::login(false));
                StudySettings study;
                study.name = q.get_param_value("name");
                study.completionUrl = q.get_param_value("completion");
                int links = 0;
                try {
                    links = std::stoi(q.get_param_value("links"));
                    study.runsPerLink = std::stoi(q.get_param_value("runs"));
                } catch (const std::exception&) {
                    links = 0;
                }
                const bool completionOk = study.completionUrl.empty() || study.completionUrl.starts_with("https://")
                                       || study.completionUrl.starts_with("http://");
                if (study.name.empty() || study.name.size() > 200 || links < 1 || links > 10000 || study.runsPerLink < 0
                    || !completionOk || studyNamed(study.name))
                    return html(r, 400,
                                pages::studies(store.studies(), CollectorDesk::formToken(cookie),
                                               "Исследование не создано: проверьте название (оно должно быть новым), "
                                               "число ссылок и адрес по окончании."));
                const std::string base = (behindHttps(q) ? "https://" : "http://") + q.get_header_value("Host");
                std::vector<std::string> shown;
                for (const std::string& token : desk.createStudy(study, links))
                    shown.push_back(base + "/play/" + token);
                html(r, 200, pages::createdLinks(study.name, shown));
            });
        });
        http.Get("/collector/study", [this](const httplib::Request& request, httplib::Response& response) {
            guarded(request, response, [this](const httplib::Request& q, httplib::Response& r) {
                if (!desk.loggedIn(cookieOf(q)))
                    return html(r, 403, pages::login(false));
                const std::optional<StudySummary> summary = studyNamed(q.get_param_value("name"));
                if (!summary)
                    return html(r, 404, pages::login(false));
                std::vector<ExportRow> rows;
                bool more = false;
                store.exportStudy(summary->name, [&](const ExportRow& row) {
                    if (rows.size() == rowsShown)
                        return more = true, false;
                    rows.push_back(row);
                    return true;
                });
                html(r, 200, pages::study(*summary, rows, more));
            });
        });
        for (const auto& download : {std::pair{"/collector/export.csv", StudyExport::Format::Csv},
                                     std::pair{"/collector/export.json", StudyExport::Format::Json}}) {
            const StudyExport::Format format = download.second;
            http.Get(download.first, [this, format](const httplib::Request& request, httplib::Response& response) {
                guarded(request, response, [this, format](const httplib::Request& q, httplib::Response& r) {
                    if (!desk.loggedIn(cookieOf(q)))
                        return html(r, 403, pages::login(false));
                    const std::string name = q.get_param_value("name");
                    if (!studyNamed(name))
                        return html(r, 404, pages::login(false));
                    secure(r, pages::policy);
                    r.set_header("Cache-Control", "no-store");
                    const bool json = format == StudyExport::Format::Json;
                    r.set_header("Content-Disposition", std::string("attachment; filename=\"study.") + (json ? "json\"" : "csv\""));
                    // Written as it is read: the rows never wait in memory together. And unpacked:
                    // the export writes tens of megabytes a second, a pace even gzip would slow (the
                    // library's Brotli, a megabyte a second, made a study of 80 MB take minutes in a
                    // browser). The library reads what the client accepts from the request once this
                    // handler has returned, so the request is told it accepts no packing.
                    const_cast<httplib::Request&>(q).headers.erase("Accept-Encoding");
                    r.set_chunked_content_provider(
                        json ? "application/json; charset=utf-8" : "text/csv; charset=utf-8",
                        [this, name, format](std::size_t, httplib::DataSink& sink) {
                            StudyExport(store, format).write(name, [&sink](std::string_view chunk) {
                                return sink.is_writable() && sink.write(chunk.data(), chunk.size());
                            });
                            sink.done();
                            return true;
                        });
                });
            });
        }
    }

    // Runs a route; a full disk and any other fault become answers, never a dropped connection.
    template <class Route>
    void guarded(const httplib::Request& request, httplib::Response& response, Route&& route)
    {
        try {
            route(request, response);
        } catch (const StoreFull&) {
            response.set_header("Retry-After", retryAfterFull);
            answer(response, 503,
                   {{"error", "storage-full"},
                    {"message", "Сервер сейчас не может сохранить результат. Он будет отправлен позже."}});
        } catch (const std::exception& fault) {
            // The fault's text names what failed inside, never the request's secrets.
            std::cerr << "brindova-results: " << request.method << ' ' << request.path << ": " << fault.what() << '\n';
            answer(response, 500, {{"error", "internal"}});
        }
    }

    void openSession(const httplib::Request& request, httplib::Response& response)
    {
        const std::optional<json> body = objectBody(request);
        if (!body)
            return answer(response, 400, {{"error", "bad-request"}});
        SessionOpener::Request opening;
        opening.linkToken = shortText(*body, "link");
        opening.participant = {shortText(*body, "pid"), shortText(*body, "PROLIFIC_PID"), shortText(*body, "STUDY_ID"),
                               shortText(*body, "SESSION_ID")};
        opening.address = originOf(request).address;
        const SessionOpener::Answer opened = opener.open(opening);
        switch (opened.outcome) {
        case Opening::Opened:
            return answer(response, 200,
                          {{"session", opened.sessionId},
                           {"seed", std::to_string(opened.seed)},
                           {"completionUrl", opened.completionUrl}});
        case Opening::UnknownLink:
        case Opening::LinkUsedUp:
            return answer(response, opened.outcome == Opening::UnknownLink ? 404 : 410,
                          {{"refusal", openingName(opened.outcome)}, {"message", openingMessage(opened.outcome)}});
        case Opening::TooManyForLink:
        case Opening::TooManyFromAddress:
            response.set_header("Retry-After", retryAfterLimit);
            return answer(response, 429,
                          {{"refusal", openingName(opened.outcome)}, {"message", openingMessage(opened.outcome)}});
        }
    }

    void acceptLog(const httplib::Request& request, httplib::Response& response)
    {
        const std::optional<SubmissionBody> parts = splitSubmission(request.body, deepestJson);
        if (!parts)
            return answer(response, 400, {{"error", "bad-request"}});
        const json body = json::parse(parts->rest, nullptr, false);
        if (body.is_discarded() || !body.is_object())
            return answer(response, 400, {{"error", "bad-request"}});
        LogAcceptor::Submission submission;
        submission.sessionId = shortText(body, "session");
        if (submission.sessionId.empty())
            return answer(response, 400, {{"error", "bad-request"}});
        submission.log = std::string(parts->log);
        if (const auto offset = body.find("offsetMinutes");
            offset != body.end() && offset->is_number_integer() && offset->get<long long>() >= -16 * 60
            && offset->get<long long>() <= 16 * 60)
            submission.offsetMinutes = offset->get<int>();
        const LogAcceptor::Answer accepted = acceptor.accept(submission);
        if (accepted.outcome == LogAcceptor::Outcome::UnknownSession)
            return answer(response, 404, {{"error", "unknown-session"}});
        const ResultRecord& result = accepted.result;
        json reply = {{"verdict", result.verdict}, {"flags", result.flags}};
        if (!result.reason.empty())
            reply["reason"] = result.reason;
        if (!result.code.empty())
            reply["code"] = result.code;
        answer(response, 200, reply);
    }

    // A clock report during play: small, well formed, or refused unread. What it reports is held
    // against the log only when the log comes; here it is only kept.
    void acceptReport(const httplib::Request& request, httplib::Response& response)
    {
        if (request.body.size() > largestReportBody)
            return answer(response, 413, {{"error", "too-large"}});
        const std::optional<json> body = objectBody(request);
        if (!body)
            return answer(response, 400, {{"error", "bad-request"}});
        const std::string session = shortText(*body, "session");
        const auto number = body->find("number");
        const auto events = body->find("events");
        const auto logMs = body->find("logMs");
        const std::string digest = shortText(*body, "digest");
        const bool hexDigest = digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
        if (session.empty() || !hexDigest || number == body->end() || !number->is_number_unsigned()
            || number->get<std::uint64_t>() > 100'000 || events == body->end() || !events->is_number_unsigned()
            || events->get<std::uint64_t>() > replay::LogLimits{}.maxEvents || logMs == body->end() || !logMs->is_number()
            || !std::isfinite(logMs->get<double>()) || logMs->get<double>() < 0 || logMs->get<double>() > 1e12)
            return answer(response, 400, {{"error", "bad-request"}});
        ClockReportRecord report;
        report.number = static_cast<std::int64_t>(number->get<std::uint64_t>());
        report.logMs = logMs->get<double>();
        report.events = static_cast<std::int64_t>(events->get<std::uint64_t>());
        report.digest = digest;
        switch (acceptor.report(session, report)) {
        case ReportFiling::Filed: return answer(response, 200, {{"filed", true}});
        case ReportFiling::UnknownSession: return answer(response, 404, {{"error", "unknown-session"}});
        case ReportFiling::Closed: return answer(response, 409, {{"error", "session-closed"}});
        case ReportFiling::TooMany:
        case ReportFiling::TooSoon:
            response.set_header("Retry-After", "5");
            return answer(response, 429, {{"error", "too-many-reports"}});
        }
    }

    void page(const std::string& file, httplib::Response& response)
    {
        secure(response, pagePolicy.c_str());
        const std::filesystem::path path = options.pageFolder / file;
        std::ifstream in(path, std::ios::binary);
        if (options.pageFolder.empty() || !std::filesystem::is_regular_file(path) || !in) {
            if (file != "index.html") {
                response.status = 404;
                return;
            }
            response.set_content(missingPage, "text/html; charset=utf-8");
            return;
        }
        response.set_content(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                             contentType(path).c_str());
    }
};

ResultsHttpServer::ResultsHttpServer(Deciders deciders, Options options)
    : m_routes(std::make_unique<Routes>(deciders, std::move(options)))
{
    Routes& routes = *m_routes;
    httplib::Server& http = routes.http;
    // Debian's build leaves Nagle's algorithm on: every small answer would wait for the client's
    // delayed acknowledgement, some 40 ms.
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(largestBody);
    http.set_read_timeout(routes.options.ioTimeoutSeconds, 0);
    http.set_write_timeout(routes.options.ioTimeoutSeconds, 0);
    http.set_keep_alive_timeout(5);
    // The library closes a connection after 5 requests by default, so that a page, nginx or a
    // benchmark keeping its connection open has it torn down and made again every fifth request.
    http.set_keep_alive_max_count(keepAliveRequests);
    const std::size_t workers = routes.options.workers;
    http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // The library compresses a text answer in the encoding the client prefers, and a browser
    // prefers Brotli, which the library runs at its highest quality: 0.1 to 0.2 s of a core for each
    // of the page's scripts on every load, where gzip takes milliseconds for a file a tenth larger.
    // So every request is read as accepting gzip alone. The library reads the request's accepted
    // encodings when it writes the answer, after every handler.
    http.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        auto& headers = const_cast<httplib::Request&>(request).headers;
        const bool gzip = request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
        headers.erase("Accept-Encoding");
        if (gzip)
            headers.emplace("Accept-Encoding", "gzip");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    http.Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
        secure(response, apiPolicy);
        response.set_header("Cache-Control", "no-store");
        response.set_content("ok\n", "text/plain");
    });
    http.Post("/api/sessions", [&routes](const httplib::Request& request, httplib::Response& response) {
        routes.guarded(request, response,
                       [&routes](const httplib::Request& q, httplib::Response& r) { routes.openSession(q, r); });
    });
    http.Post("/api/reports", [&routes](const httplib::Request& request, httplib::Response& response) {
        routes.guarded(request, response,
                       [&routes](const httplib::Request& q, httplib::Response& r) { routes.acceptReport(q, r); });
    });
    http.Post("/api/results", [&routes](const httplib::Request& request, httplib::Response& response) {
        routes.guarded(request, response,
                       [&routes](const httplib::Request& q, httplib::Response& r) { routes.acceptLog(q, r); });
    });
    // /play/<token> is the page itself; any other name under /play/ is one of its files. Which
    // link it is the page reads from its own address.
    http.Get(R"(/play/([A-Za-z0-9_\-]{20,64}))", [&routes](const httplib::Request&, httplib::Response& response) {
        routes.page("index.html", response);
    });
    http.Get(R"(/play/(.+))", [&routes](const httplib::Request& request, httplib::Response& response) {
        const std::string file = request.matches[1];
        if (!plainRelativePath(file)) {
            secure(response, apiPolicy);
            response.status = 404;
            return;
        }
        routes.page(file, response);
    });
    http.Get("/collector", [](const httplib::Request&, httplib::Response& response) { seeOther(response, "/collector/"); });
    routes.collectorRoutes();
    // The library's own answers (404, 413, 400) get the policy too.
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        secure(response, apiPolicy);
        if (response.body.empty())
            response.set_content("{\"error\":\"" + std::to_string(response.status) + "\"}", "application/json");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        answer(response, 500, {{"error", "internal"}});
    });
}

ResultsHttpServer::~ResultsHttpServer()
{
    stop();
}

namespace {

// The library listens with a queue of 5 connections not yet accepted: a burst of players beyond
// that (or nginx opening one connection a request) has its connections dropped by the system and
// tried again a second later. It gives no way to set the queue; listen() again on its socket does.
void lengthenListenQueue(int port)
{
    for (int fd = 0; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_storage address{};
        socklen_t addressSize = sizeof address;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0)
            continue;
        const int boundPort = address.ss_family == AF_INET
                                ? ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port)
                                : address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port) : -1;
        if (boundPort == port)
            ::listen(fd, SOMAXCONN);
    }
}

} // namespace

int ResultsHttpServer::bind(const std::string& host, int port)
{
    const int bound = port == 0 ? m_routes->http.bind_to_any_port(host) : (m_routes->http.bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    lengthenListenQueue(bound);
    return bound;
}

void ResultsHttpServer::serve()
{
    m_routes->http.listen_after_bind();
}

void ResultsHttpServer::stop()
{
    m_routes->http.stop();
}

} // namespace brindova::server
