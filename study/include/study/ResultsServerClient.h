#pragma once

#include "study/StudyLink.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace brindova {

// The study's server as the game speaks to it, asynchronously: each call returns at once and
// its answer comes through the callback, on the thread of the event loop, so the window never
// waits for the network. The network itself is made at the first call, not before.
class ResultsServerClient : public QObject {
public:
    // The session the server opened for one game: its id and the seed of its random source; or
    // why there is none, in Russian for the player.
    struct Opening {
        enum class Outcome { Opened, Refused, Unreachable } outcome = Outcome::Unreachable;
        QString session;
        std::uint64_t seed = 0;
        QString message;
    };
    // What became of a result sent: stored (verified with its signed code, or refused by the
    // server's replay, which the collector sees), not taken now (no network, the server busy or
    // failing: send it again later), or never to be taken (the server knows no such session).
    struct Submitted {
        enum class Outcome { Stored, NotNow, Never } outcome = Outcome::NotNow;
        QString verdict;
        QString code;
    };

    explicit ResultsServerClient(QObject* parent = nullptr);
    ~ResultsServerClient() override;

    void openSession(const StudyLink& link, std::function<void(const Opening&)> answered);
    void submit(const QUrl& origin, const QByteArray& submission, std::function<void(const Submitted&)> answered);
    // Sends a clock report made during play and forgets it: never retried, its answer unread (a
    // report lost is as if never made), given up after reportTimeoutMs so that it never arrives late.
    void report(const QUrl& origin, const QByteArray& report);

    // How long a request may go without a byte before it counts as no network.
    static constexpr int transferTimeoutMs = 15000;
    static constexpr int reportTimeoutMs = 4000;

private:
    QNetworkReply* post(const QUrl& origin, const char* path, const QByteArray& body, int timeoutMs = transferTimeoutMs);

    QNetworkAccessManager* m_network = nullptr;
};

} // namespace brindova
