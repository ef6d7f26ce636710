#pragma once

#include "server/LogAcceptor.h"
#include "server/ResultsHttpServer.h"
#include "server/SessionOpener.h"
#include "server/SqliteStore.h"
#include "TestDatabase.h"
#include "testsupport/ScratchFolder.h"

#include "resultcoder/Key.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace brindova::server::test {

// A judge that reads what a test wrote into the log: {"claim": "p: 3 5"} is verified with that
// result, {"refuse": "early-tick"} refused with that reason, and anything else refused as
// "wrong-shape". The replay itself is tested with the replay; here what the server does with a
// verdict is.
class ScriptedJudge final : public LogJudge {
public:
    LogJudgement judge(std::string_view log, const SessionFacts&) const override
    {
        const nlohmann::json value = nlohmann::json::parse(log, nullptr, false);
        LogJudgement judgement;
        if (value.is_object() && value.contains("claim") && value["claim"].is_string()) {
            judgement.verified = true;
            judgement.resultText = value["claim"].get<std::string>();
            if (value.contains("flag"))
                judgement.flags.push_back(value["flag"].get<std::string>());
        } else if (value.is_object() && value.contains("refuse") && value["refuse"].is_string()) {
            judgement.reason = value["refuse"].get<std::string>();
        } else {
            judgement.reason = "wrong-shape";
        }
        ++judged;
        return judgement;
    }
    mutable std::atomic<int> judged = 0;
};

// A whole server in the test's process on 127.0.0.1 and a port the system picks, on the test's
// database (SQLite in a scratch folder, or PostgreSQL: TestDatabase), with the session's clock and the arrival's clock apart by `sessionAgeMs` so
// that a game's length need not pass in real time.
class ServerFixture {
public:
    explicit ServerFixture(const LogJudge* judge = nullptr, SqliteStore::Options storeOptions = {},
                           OpeningLimits limits = {}, std::vector<std::string> trustedProxies = {})
        : m_folder("results-server"),
          m_store(m_database.open(m_folder.path(), storeOptions)),
          store(*m_store),
          key(resultcoder::Key::random()),
          m_judge(judge ? judge : &scriptedJudge),
          opener(store, limits, [this] { return systemTimeMs() - sessionAgeMs.load(); }),
          acceptor(store, *m_judge, key, [this] { return systemTimeMs() + laterMs.load(); }),
          desk(store, systemTimeMs),
          server({opener, acceptor, desk, store}, {m_folder / "page", 256, 10, std::move(trustedProxies)})
    {
        port = server.bind("127.0.0.1", 0);
        m_serving = std::thread([this] { server.serve(); });
    }
    ~ServerFixture()
    {
        server.stop();
        m_serving.join();
    }

    // The study's link tokens.
    std::vector<std::string> study(const std::string& name, int links, int runsPerLink)
    {
        std::vector<std::string> tokens;
        std::vector<TokenHash> hashes;
        for (int i = 0; i < links; ++i) {
            tokens.push_back(newToken());
            hashes.push_back(hashToken(tokens.back()));
        }
        store.createStudy({name, runsPerLink, "https://example.org/done"}, hashes);
        return tokens;
    }

    httplib::Client client() const
    {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(30);
        return client;
    }

    httplib::Result post(const char* path, const nlohmann::json& body) const
    {
        return client().Post(path, body.dump(), "application/json");
    }

    // Opens a session on the link: its id and seed, or the refusal's answer.
    httplib::Result openSession(const std::string& link, nlohmann::json ids = nlohmann::json::object()) const
    {
        ids["link"] = link;
        return post("/api/sessions", ids);
    }

    std::string sessionOn(const std::string& link) const
    {
        const auto opened = openSession(link);
        if (!opened || opened->status != 200)
            throw std::runtime_error("no session opened");
        return nlohmann::json::parse(opened->body).at("session").get<std::string>();
    }

    const std::filesystem::path& folder() const { return m_folder.path(); }

private:
    brindova::test::ScratchFolder m_folder;
    TestDatabase m_database;
    std::unique_ptr<Store> m_store;

public:
    Store& store;
    resultcoder::Key key;
    ScriptedJudge scriptedJudge;

private:
    const LogJudge* m_judge;

public:
    std::atomic<std::int64_t> sessionAgeMs = 0;
    // How much later than now a clock report or a log arrives, as the server's clock sees it.
    std::atomic<std::int64_t> laterMs = 0;
    SessionOpener opener;
    LogAcceptor acceptor;
    CollectorDesk desk;
    ResultsHttpServer server;
    int port = 0;

private:
    std::thread m_serving;
};

} // namespace brindova::server::test
