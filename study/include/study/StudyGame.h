#pragma once

#include "core/GameEvents.h"
#include "replay/GameRecorder.h"
#include "study/PendingResults.h"
#include "study/ResultsServerClient.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

namespace brindova {

// One game played in a study session: every event the window delivers is recorded on its way to
// the game (deliver(), the window's one entry point wrapped), and at game over the log goes to the
// study's server, which answers with its signed code for the result box. Until the server has
// answered, the log is kept among the pending results, so a game whose end found no network is
// sent at the next start; the window keeps showing its own code meanwhile. While it plays, the log's
// clock is reported to the server every few seconds.
class StudyGame : public QObject {
public:
    using ShowCode = std::function<void(const std::string& code)>;

    // `recorder` was made with the session's seed.
    StudyGame(replay::GameRecorder& recorder, ResultsServerClient& server, PendingResults& pending, QUrl origin,
              QString session);
    ~StudyGame() override;

    // Delivers `event` to `game` through the recorder; notices game over.
    void deliver(GameEvents& game, Event event);
    // Where the server's code goes once it arrives.
    void setShowCode(ShowCode show) { m_showCode = std::move(show); }
    // The window hidden (minimized) or shown again; closed counts as hidden for good.
    void windowHidden(bool hidden);
    void windowClosed();

    enum class State { Playing, Sending, Acknowledged, KeptForLater };
    State state() const { return m_state; }

private:
    void gameOver();
    void answered(const ResultsServerClient::Submitted& submitted);
    QByteArray submission() const;

    // Every few seconds of play, where the log stands goes to the server (a clock report), so
    // that a log arriving late can show its game ran in real time.
    void reportClock();

    replay::GameRecorder& m_recorder;
    ResultsServerClient& m_server;
    PendingResults& m_pending;
    QUrl m_origin;
    QString m_session;
    ShowCode m_showCode;
    State m_state = State::Playing;
    QTimer m_reporting;
    qint64 m_reports = 0;
};

// Sends every result kept from earlier games, once each: a result the server has answered (or
// never will take) is forgotten, one that found no network stays for the next start. `done`
// runs when every answer is in.
void sendPendingResults(PendingResults& pending, ResultsServerClient& server, std::function<void()> done = {});

// The player's UTC offset now, in minutes, which the server keeps with the result.
int localOffsetMinutes();

} // namespace brindova
