/*
 * Plays games through a study link against a running server over HTTP, one thread per game, all at
 * once. Each thread opens a session with the link's token and participant fields, plays a headless
 * game on the returned seed, and waits until the game's length (or the given delay) has passed
 * since the opening. It then posts the log with the local UTC offset and turns the verdict into
 * one line. A shared mutex serializes printing and guards the count of verified games, and that
 * count decides the exit status.
 */
#include "PlayCommand.h"

#include "replay/GameLogJson.h"
#include "replay/HeadlessPlayer.h"
#include "server/Secrets.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

namespace brindova::server {

namespace {

using nlohmann::json;
using Steady = std::chrono::steady_clock;

// What a link yields: the origin every request goes to, the token after /play/, and whichever of
// four participant query fields it carries.
struct Link {
    std::string origin; // "http://127.0.0.1:8080"
    std::string token;
    json participant = json::object();
};

std::optional<Link> readLink(const std::string& text)
{
    const std::size_t scheme = text.find("://");
    if (scheme == std::string::npos)
        return std::nullopt;
    const std::size_t play = text.find("/play/", scheme + 3);
    if (play == std::string::npos)
        return std::nullopt;
    Link link;
    link.origin = text.substr(0, play);
    const std::size_t query = text.find('?', play);
    link.token = text.substr(play + 6, query == std::string::npos ? std::string::npos : query - play - 6);
    // A link that ends at /play/ or /play/? has no token and is rejected.
    if (link.token.empty())
        return std::nullopt;
    if (query != std::string::npos) {
        httplib::Params params;
        httplib::detail::parse_query_text(text.substr(query + 1), params);
        // Only these four names are copied; other query fields are dropped.
        for (const char* name : {"pid", "PROLIFIC_PID", "STUDY_ID", "SESSION_ID"})
            if (auto found = params.find(name); found != params.end())
                link.participant[name] = found->second;
    }
    return link;
}

// The player's UTC offset in minutes, as a page would send it.
int localOffsetMinutes()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, so a zone at UTC+2 gives 120.
    return static_cast<int>(local.tm_gmtoff / 60);
}

double secondsSinceMidnight()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// Posts until an answer comes that is not the server asking to wait: a page retries the same way.
httplib::Result postWithRetries(httplib::Client& client, const char* path, const std::string& body)
{
    auto wait = std::chrono::milliseconds(250);
    // There are at most six posts in all. A missing response or a 503 waits 250, 500, 1000, 2000
    // and then 4000 ms between tries, and the sixth result is returned whatever it is.
    for (int attempt = 0;; ++attempt) {
        httplib::Result result = client.Post(path, body, "application/json");
        const bool retry = !result || result->status == 503;
        if (!retry || attempt == 5)
            return result;
        std::this_thread::sleep_for(wait);
        wait *= 2;
    }
}

std::string playOneGame(const Link& link, int game, std::optional<double> sendAfterSeconds)
{
    const std::string name = "game " + std::to_string(game) + ": ";
    // Each game has its own client, so the threads share no connection.
    httplib::Client client(link.origin);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(10);
    client.set_read_timeout(60);
    json opening = link.participant;
    opening["link"] = link.token;
    const auto opened = postWithRetries(client, "/api/sessions", opening.dump());
    if (!opened)
        return name + "no answer from " + link.origin + " (" + httplib::to_string(opened.error()) + ")";
    const Steady::time_point openedAt = Steady::now();
    const json session = json::parse(opened->body, nullptr, false);
    if (opened->status != 200 || session.is_discarded() || !session.contains("session"))
        return name + "refused (" + std::to_string(opened->status) + "): "
             + (session.is_object() ? session.value("message", session.value("error", opened->body)) : opened->body);

    // The seed arrives as a string. A missing field or text that is not a number throws, and the
    // thread's catch in playCommand reports it.
    const std::uint64_t seed = std::stoull(session.at("seed").get<std::string>());
    const replay::GameLog log = replay::playHeadlessGame(seed, newSeed(), secondsSinceMidnight());
    // Without --send-after, the log goes 250 ms after the game's length has passed since the
    // opening: a 90000 ms game is sent 90.25 s after it. A deadline already past sends at once.
    const auto sendAt = openedAt + std::chrono::milliseconds(static_cast<long long>(
                                       sendAfterSeconds ? *sendAfterSeconds * 1000 : log.lengthMilliseconds() + 250));
    std::this_thread::sleep_until(sendAt);

    // The log's JSON text is parsed back, so it is embedded as an object rather than as a string.
    const json submission = {{"session", session.at("session")},
                             {"log", json::parse(replay::gameLogJson(log))},
                             {"offsetMinutes", localOffsetMinutes()}};
    const auto sent = postWithRetries(client, "/api/results", submission.dump());
    if (!sent)
        return name + "the log was not received (" + httplib::to_string(sent.error()) + ")";
    const json verdict = json::parse(sent->body, nullptr, false);
    if (sent->status != 200 || verdict.is_discarded())
        return name + "the log was not stored (" + std::to_string(sent->status) + ")";
    // The line reads "game N: CODE VERDICT", then the reason if there is one, then each flag, with
    // "-" when no code came back.
    std::string line = name + verdict.value("code", std::string("-")) + ' ' + verdict.value("verdict", std::string());
    if (verdict.contains("reason"))
        line += ' ' + verdict.value("reason", std::string());
    for (const auto& flag : verdict.value("flags", json::array()))
        line += " +" + flag.get<std::string>();
    return line;
}

} // namespace

int playCommand(const std::vector<std::string>& words)
{
    std::optional<std::string> linkText;
    long games = 1;
    std::optional<double> sendAfter;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // An option whose value is missing, a second link, or any unknown --option sets games to
        // 0, which fails the check below and prints the usage.
        if ((words[i] == "--games" || words[i] == "--send-after") && i + 1 < words.size()) {
            try {
                if (words[i] == "--games")
                    games = std::stol(words[++i]);
                else
                    sendAfter = std::stod(words[++i]);
            } catch (const std::exception&) {
                // A value that stol or stod cannot read also leads to the usage message, through
                // games 0.
                games = 0;
            }
        } else if (!words[i].starts_with("--") && !linkText) {
            linkText = words[i];
        } else {
            games = 0;
        }
    }
    const std::optional<Link> link = linkText ? readLink(*linkText) : std::nullopt;
    // Games must be from 1 to 1000 and a delay, if given, must not be negative. A missing or
    // unreadable link also exits with status 2.
    if (!link || games < 1 || games > 1000 || (sendAfter && *sendAfter < 0)) {
        std::cerr << "usage: brindova-results play LINK [--games N] [--send-after SECONDS]\n";
        return 2;
    }
    std::mutex printing;
    int verified = 0;
    std::vector<std::thread> players;
    for (long game = 1; game <= games; ++game)
        players.emplace_back([&, game] {
            std::string line;
            try {
                line = playOneGame(*link, static_cast<int>(game), sendAfter);
            } catch (const std::exception& fault) {
                line = "game " + std::to_string(game) + ": " + fault.what();
            }
            std::lock_guard lock(printing);
            // A game counts as verified when its line holds " verified", which the verdict field
            // puts there.
            if (line.find(" verified") != std::string::npos)
                ++verified;
            std::cout << line << std::endl;
        });
    for (std::thread& player : players)
        player.join();
    // Exit status is 0 only when every game counted as verified, and 1 otherwise.
    return verified == games ? 0 : 1;
}

} // namespace brindova::server
