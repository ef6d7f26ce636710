// The HTTP face: what a page and a hostile client get from the server in the test's process.
#include "ServerFixture.h"
#include "testsupport/Eventually.h"

#include "server/ReplayJudge.h"

#include "replay/EventsDigest.h"
#include "replay/GameLogJson.h"
#include "replay/HeadlessPlayer.h"
#include "resultcoder/Decoding.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>

namespace brindova::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json bodyOf(const httplib::Result& result)
{
    return result ? json::parse(result->body, nullptr, false) : json();
}

TEST(HttpApiTest, ASingleRunLinkOpensOneSessionThenRefusesInRussian)
{
    ServerFixture server;
    const auto links = server.study("single", 1, 1);
    const auto opened = server.openSession(links[0], {{"pid", "p-17"}, {"PROLIFIC_PID", "5f00"}, {"STUDY_ID", "s1"},
                                                       {"SESSION_ID", "x9"}});
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->status, 200);
    const json session = bodyOf(opened);
    EXPECT_EQ(session["session"].get<std::string>().size(), 32u);
    EXPECT_NO_THROW(std::stoull(session["seed"].get<std::string>()));
    EXPECT_EQ(session["completionUrl"], "https://example.org/done");

    const auto again = server.openSession(links[0]);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 410);
    EXPECT_EQ(bodyOf(again)["refusal"], "link-used-up");
    EXPECT_EQ(bodyOf(again)["message"], "По этой ссылке уже сыграли: новую игру по ней начать нельзя.");

    const auto unknown = server.openSession(newToken());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(bodyOf(unknown)["refusal"], "unknown-link");
}

TEST(HttpApiTest, AnOpenLinkServesManyPlayersEachWithTheirOwnSeed)
{
    ServerFixture server;
    const auto links = server.study("open", 1, 0);
    std::set<std::string> seeds, sessions;
    for (int i = 0; i < 20; ++i) {
        const json session = bodyOf(server.openSession(links[0]));
        seeds.insert(session["seed"].get<std::string>());
        sessions.insert(session["session"].get<std::string>());
    }
    EXPECT_EQ(seeds.size(), 20u);
    EXPECT_EQ(sessions.size(), 20u);
}

TEST(HttpApiTest, TooManyOpeningsFromOneAddressAreRefusedWithRetryAfter)
{
    ServerFixture server(nullptr, {}, {1000, 4});
    const auto links = server.study("open", 1, 0);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(server.openSession(links[0])->status, 200);
    const auto refused = server.openSession(links[0]);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(bodyOf(refused)["refusal"], "too-many-from-address");
    EXPECT_TRUE(refused->has_header("Retry-After"));
}

// Behind nginx every connection comes from the proxy: the limit counts the client it names in
// X-Real-IP, and only when the connection comes from a trusted proxy; anyone else's header is
// ignored, or a client could open without limit by naming a new address each time.
TEST(HttpApiTest, OpeningsAreCountedForTheClientATrustedProxyNamesAndNoOneElse)
{
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "the test's client is a trusted proxy" : "no proxy is trusted");
        ServerFixture server(nullptr, {}, {1000, 2}, trusted ? std::vector<std::string>{"127.0.0.1"}
                                                               : std::vector<std::string>{});
        const auto links = server.study("open", 1, 0);
        const auto openFor = [&](const char* client) {
            return server.client().Post("/api/sessions", httplib::Headers{{"X-Real-IP", client}},
                                        json{{"link", links[0]}}.dump(), "application/json");
        };
        EXPECT_EQ(openFor("203.0.113.7")->status, 200);
        EXPECT_EQ(openFor("203.0.113.7")->status, 200);
        EXPECT_EQ(openFor("203.0.113.7")->status, 429);
        // Another client behind the same proxy: its own count, or (untrusted) the same peer's.
        EXPECT_EQ(openFor("203.0.113.8")->status, trusted ? 200 : 429);
    }
}

TEST(HttpApiTest, RetriedSubmissionsOfASessionGetTheOneStoredAnswer)
{
    ServerFixture server;
    const auto links = server.study("open", 1, 0);
    const std::string session = server.sessionOn(links[0]);
    const json submission = {{"session", session}, {"log", {{"claim", "p: 7 11"}}}, {"offsetMinutes", 180}};

    // The same log sent from several connections at once, as a page's retries might arrive.
    std::vector<std::thread> senders;
    std::vector<json> answers(6);
    for (int i = 0; i < 6; ++i)
        senders.emplace_back([&, i] { answers[i] = bodyOf(server.post("/api/results", submission)); });
    for (auto& sender : senders)
        sender.join();
    const std::string code = answers[0]["code"];
    for (const json& answer : answers) {
        EXPECT_EQ(answer["verdict"], "verified");
        EXPECT_EQ(answer["code"], code);
    }
    // A different log for the same session later changes nothing.
    const json later = bodyOf(server.post("/api/results", {{"session", session}, {"log", {{"claim", "p: 99 99"}}}}));
    EXPECT_EQ(later["code"], code);

    // The code is signed with the server's key, and says what the replay found.
    const resultcoder::Decoded decoded = resultcoder::decode(code, server.key);
    EXPECT_EQ(decoded.status, resultcoder::Status::Valid);
    EXPECT_EQ(decoded.kind, resultcoder::Kind::Signed);
    EXPECT_EQ(decoded.text, "p: 7 11");
    int rows = 0;
    server.store.exportStudy("open", [&](const ExportRow& row) {
        EXPECT_EQ(row.result.offsetMinutes, 180);
        return ++rows, true;
    });
    EXPECT_EQ(rows, 1);
}

TEST(HttpApiTest, ARefusedLogIsStoredWithItsReasonAndGetsNoCode)
{
    ServerFixture server;
    const auto links = server.study("open", 1, 0);
    const std::string session = server.sessionOn(links[0]);
    const auto sent = server.post("/api/results", {{"session", session}, {"log", {{"refuse", "early-tick"}}}});
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200);
    EXPECT_EQ(bodyOf(sent)["verdict"], "refused");
    EXPECT_EQ(bodyOf(sent)["reason"], "early-tick");
    EXPECT_FALSE(bodyOf(sent).contains("code"));
    const auto stored = server.store.findResult(session);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->verdict, "refused");
    EXPECT_EQ(stored->reason, "early-tick");
    EXPECT_EQ(stored->log, R"({"refuse":"early-tick"})");

    const auto unknown = server.post("/api/results", {{"session", newSessionId()}, {"log", {{"claim", "p: 1 1"}}}});
    EXPECT_EQ(unknown->status, 404);
}

TEST(HttpApiTest, AFullDiskAnswers503WithRetryAfterAndStoresNothing)
{
    ServerFixture server(nullptr, {40});
    const auto links = server.study("open", 1, 0);
    const std::string session = server.sessionOn(links[0]);
    const json big = {{"session", session}, {"log", {{"claim", "p: 1 2"}, {"padding", std::string(600'000, 'x')}}}};
    const auto full = server.post("/api/results", big);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 503);
    EXPECT_TRUE(full->has_header("Retry-After"));
    EXPECT_FALSE(server.store.findResult(session));
    // Once there is room (a smaller log, here), the retry is stored.
    const auto retried = server.post("/api/results", {{"session", session}, {"log", {{"claim", "p: 1 2"}}}});
    EXPECT_EQ(retried->status, 200);
}

TEST(HttpApiTest, EveryAnswerCarriesAContentSecurityPolicy)
{
    ServerFixture server;
    const auto links = server.study("open", 1, 0);
    httplib::Client client = server.client();
    for (const std::string& path : std::vector<std::string>{"/healthz", "/play/" + links[0], "/play/missing.js", "/nowhere"}) {
        SCOPED_TRACE(path);
        const auto got = client.Get(path.c_str());
        ASSERT_TRUE(got);
        EXPECT_NE(got->get_header_value("Content-Security-Policy").find("connect-src 'self'"), std::string::npos);
        EXPECT_EQ(got->get_header_value("Referrer-Policy"), "no-referrer");
    }
    EXPECT_EQ(client.Get("/healthz")->body, "ok\n");
    EXPECT_EQ(client.Get(("/play/" + links[0]).c_str())->status, 200);
    EXPECT_EQ(client.Get("/play/../results.sqlite")->status, 404);
}

TEST(HttpApiTest, ThePageComesInGzipToABrowserThatPrefersBrotli)
{
    // The library's Brotli, at its highest quality, spent a tenth of a second of a core on each of
    // the page's scripts on every load; gzip takes milliseconds.
    ServerFixture server;
    const auto links = server.study("open", 1, 0);
    const auto page = server.client().Get(("/play/" + links[0]).c_str(), {{"Accept-Encoding", "br, gzip, deflate"}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Encoding"), "gzip");
    const auto plain = server.client().Get(("/play/" + links[0]).c_str(), {{"Accept-Encoding", "br"}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(plain->body, page->body);
}

// Sends raw bytes on a fresh connection and reads until the server answers or closes.
std::string rawExchange(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buffer[4096];
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return answer;
}

TEST(HttpApiTest, HostileRequestsAreRefusedWhileAPlayerIsStillServed)
{
    ServerFixture server;
    const auto links = server.study("open", 1, 0);
    const std::string session = server.sessionOn(links[0]);
    std::mt19937 random(35);
    std::string noise(64 * 1024, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const std::string deep = "{\"session\":\"" + session + "\",\"log\":" + std::string(100'000, '[') + "]}";
    std::string millionEvents = "{\"session\":\"" + session + "\",\"log\":{\"events\":[";
    for (int i = 0; i < 1'000'000; ++i)
        millionEvents += (i ? ",[" : "[") + std::to_string(i) + ",\"timer5Tick\",0," + std::to_string(i) + "]";
    millionEvents += "]}}";
    const std::string badUtf8 = "{\"session\":\"" + session + "\",\"log\":{\"claim\":\"p: \xC3\x28 1\"}}";

    struct Case {
        const char* name;
        std::function<std::optional<int>()> send; // the status, or none when the server closed
    };
    const std::vector<Case> cases = {
        {"random bytes", [&]() -> std::optional<int> {
             const std::string answer = rawExchange(server.port, noise);
             return answer.starts_with("HTTP/1.1 ") ? std::optional(std::stoi(answer.substr(9, 3))) : std::nullopt;
         }},
        {"a 100 MB body", [&]() -> std::optional<int> {
             const auto sent = server.client().Post("/api/results", std::string(100 << 20, '{'), "application/json");
             return sent ? std::optional(sent->status) : std::nullopt;
         }},
        {"JSON nested 100,000 deep", [&]() -> std::optional<int> {
             return server.client().Post("/api/results", deep, "application/json")->status;
         }},
        {"invalid UTF-8", [&]() -> std::optional<int> {
             return server.client().Post("/api/results", badUtf8, "application/json")->status;
         }},
        {"a log of a million events", [&]() -> std::optional<int> {
             const auto sent = server.client().Post("/api/results", millionEvents, "application/json");
             return sent ? std::optional(sent->status) : std::nullopt;
         }},
    };
    std::atomic<bool> hostile = true;
    std::thread attacker([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::optional<int> status = c.send();
            // Refused: a client error, or the connection closed on it; never stored.
            if (status) {
                EXPECT_TRUE(*status >= 400 && *status < 500) << *status;
            }
        }
        hostile = false;
    });
    // An ordinary player is answered all the while.
    int served = 0;
    while (hostile) {
        const auto healthy = server.client().Get("/healthz");
        ASSERT_TRUE(healthy);
        ASSERT_EQ(healthy->status, 200);
        ++served;
    }
    attacker.join();
    EXPECT_GT(served, 0);
    EXPECT_FALSE(server.store.findResult(session));
    EXPECT_EQ(server.scriptedJudge.judged, 0);
    // And after all that, the player's log goes in.
    EXPECT_EQ(bodyOf(server.post("/api/results", {{"session", session}, {"log", {{"claim", "p: 2 3"}}}}))["verdict"],
              "verified");
}

// Clients that send a byte now and then, never finishing a request, each hold a worker: a crowd of
// them must not keep a player from the server.
TEST(HttpApiTest, TwoHundredSlowClientsLeaveRoomForAPlayer)
{
    ServerFixture server;
    const auto links = server.study("open", 1, 0);
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(server.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        slow.push_back(fd);
    }
    const std::string request = "POST /api/results HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{";
    std::atomic<bool> dripping = true;
    std::thread dripper([&] {
        for (std::size_t byte = 0; dripping; byte = (byte + 1) % request.size()) {
            for (int fd : slow)
                ::send(fd, &request[byte], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // A player opens a session and sends a log while they drip.
    const auto opened = server.openSession(links[0]);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, 200);
    const auto sent = server.post("/api/results", {{"session", bodyOf(opened)["session"]}, {"log", {{"claim", "p: 1 1"}}}});
    ASSERT_TRUE(sent);
    EXPECT_EQ(bodyOf(sent)["verdict"], "verified");
    dripping = false;
    dripper.join();
    for (int fd : slow)
        ::close(fd);
}

// The server's own judge on logs a page could send: a genuine game is verified and signed, an
// altered one is stored as refused with the replay's reason (the replay's own table of forgeries
// lies with the replay's tests).
TEST(HttpApiTest, TheReplayVerifiesAGenuineGameAndStoresAForgedOneAsRefused)
{
    const ReplayJudge judge;
    ServerFixture server(&judge);
    const auto links = server.study("open", 1, 0);
    const replay::GameLog sample = replay::playHeadlessGame(1, 1);
    server.sessionAgeMs = static_cast<std::int64_t>(sample.lengthMilliseconds()) + 2000;

    struct Case {
        const char* what;
        std::function<void(replay::GameLog&)> alter;
        const char* verdict;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a genuine game", [](replay::GameLog&) {}, "verified", ""},
        {"a claimed score", [](replay::GameLog& log) { log.result->text = "p: 99 99"; }, "refused", "result-differs"},
        {"another session's log", [](replay::GameLog& log) { log = replay::playHeadlessGame(log.seed + 1, 1); },
         "refused", "other-session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const json opened = bodyOf(server.openSession(links[0]));
        const std::uint64_t seed = std::stoull(opened["seed"].get<std::string>());
        replay::GameLog log = replay::playHeadlessGame(seed, 1);
        c.alter(log);
        const json answer = bodyOf(server.post(
            "/api/results", {{"session", opened["session"]}, {"log", json::parse(replay::gameLogJson(log))}}));
        EXPECT_EQ(answer["verdict"], c.verdict);
        EXPECT_EQ(answer.value("reason", ""), c.reason);
        const auto stored = server.store.findResult(opened["session"]);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->verdict, c.verdict);
        EXPECT_EQ(stored->reason, c.reason);
        if (std::string(c.verdict) == "verified") {
            const resultcoder::Decoded decoded = resultcoder::decode(answer["code"].get<std::string>(), server.key);
            EXPECT_EQ(decoded.status, resultcoder::Status::Valid);
            EXPECT_EQ(decoded.text, log.result->text);
        }
    }
}

// A page reporting its log's clock every five seconds while it plays, its clock running `slowdown`
// times slower than the server's, until `reportsUntil` before its game's end; then its log arrives
// ten minutes late, from a page hidden after game over.
json playReportedGame(ServerFixture& server, const std::string& link, double slowdown, double reportsUntil)
{
    server.sessionAgeMs = 0;
    server.laterMs = 0;
    const json opened = bodyOf(server.openSession(link));
    const std::string session = opened["session"];
    replay::GameLog log = replay::playHeadlessGame(std::stoull(opened["seed"].get<std::string>()), 3);
    const double start = log.events.front().milliseconds, end = log.events.back().milliseconds;
    std::size_t events = 0;
    int number = 0;
    for (double time = start + 5'000; time <= end - reportsUntil; time += 5'000, ++number) {
        while (events < log.events.size() && log.events[events].milliseconds <= time)
            ++events;
        server.laterMs = 1'000 + static_cast<std::int64_t>((time - start) * slowdown);
        const json report{{"session", session}, {"number", number}, {"logMs", time}, {"events", events},
                          {"digest", replay::eventsDigest(log, events)}};
        const auto filed = server.post("/api/reports", report);
        EXPECT_TRUE(filed && filed->status == 200) << (filed ? filed->body : "no answer");
    }
    log.hidden.push_back({end + 500, std::nullopt});
    server.laterMs = 1'000 + static_cast<std::int64_t>((end - start) * slowdown) + 10 * 60 * 1000;
    return bodyOf(server.post("/api/results", {{"session", session}, {"log", json::parse(replay::gameLogJson(log))}}));
}

// The replay holds the log against the clock reports its page made: a game slowed while it played
// is refused however its late log is explained; a genuine one whose network failed at the end is
// verified though it arrives ten minutes late.
TEST(HttpApiTest, TheLogsClockIsHeldAgainstTheReportsItsPageMadeWhileItPlayed)
{
    const ReplayJudge judge;
    ServerFixture server(&judge);
    const auto links = server.study("open", 1, 0);

    const json genuine = playReportedGame(server, links[0], 1, 4'000);
    EXPECT_EQ(genuine["verdict"], "verified");
    EXPECT_EQ(genuine["flags"], json::array());
    const json slowed = playReportedGame(server, links[0], 1.33, 0);
    EXPECT_EQ(slowed["verdict"], "refused");
    EXPECT_EQ(slowed["reason"], "clock-behind-server");
}

// The report route takes small, well-formed reports of a known, still open session, each number
// once, and not a flood.
TEST(HttpApiTest, ClockReportsAreSmallWellFormedAndLimited)
{
    ServerFixture server;
    const auto links = server.study("open", 1, 0);
    const std::string session = bodyOf(server.openSession(links[0]))["session"];
    const json report{{"session", session}, {"number", 0}, {"logMs", 5012.5}, {"events", 100}, {"digest", std::string(64, 'c')}};
    const auto status = [&](const json& body) {
        const auto answer = server.post("/api/reports", body);
        return answer ? answer->status : -1;
    };
    EXPECT_EQ(status(report), 200);
    EXPECT_EQ(status(report), 200); // the same report again: kept once
    EXPECT_EQ(server.store.clockReports(session).size(), 1u);
    json next = report;
    next["number"] = 1;
    EXPECT_EQ(status(next), 429); // within a second of the one before
    const std::vector<std::pair<const char*, json>> malformed = {
        {"digest", "C" + std::string(63, 'c')}, {"digest", std::string(63, 'c')}, {"events", -1}, {"events", 1e9},
        {"logMs", "5000"},                      {"number", 1.5},                  {"session", 7},
    };
    for (const auto& [field, value] : malformed) {
        json bad = report;
        bad[field] = value;
        EXPECT_EQ(status(bad), 400) << bad.dump();
    }
    json padded = report;
    padded["padding"] = std::string(2000, ' ');
    EXPECT_EQ(status(padded), 413);
    json unknown = report;
    unknown["session"] = std::string(32, '0');
    EXPECT_EQ(status(unknown), 404);
    EXPECT_EQ(server.store.clockReports(session).size(), 1u);
}

} // namespace
} // namespace brindova::server::test
