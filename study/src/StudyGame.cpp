#include "study/StudyGame.h"

#include "replay/EventsDigest.h"
#include "replay/GameLogJson.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace brindova {

namespace {
// As often as the page reports; the server's limit is one a second.
constexpr int reportEveryMs = 5000;
} // namespace

int localOffsetMinutes()
{
    return QDateTime::currentDateTime().offsetFromUtc() / 60;
}

StudyGame::StudyGame(replay::GameRecorder& recorder, ResultsServerClient& server, PendingResults& pending, QUrl origin,
                     QString session)
    : m_recorder(recorder), m_server(server), m_pending(pending), m_origin(std::move(origin)),
      m_session(std::move(session))
{
    m_reporting.setInterval(reportEveryMs);
    connect(&m_reporting, &QTimer::timeout, this, &StudyGame::reportClock);
    m_reporting.start();
}

void StudyGame::reportClock()
{
    if (m_state != State::Playing)
        return m_reporting.stop();
    const replay::GameRecorder::Checkpoint checkpoint = m_recorder.checkpoint();
    const QJsonObject report{{QStringLiteral("session"), m_session},
                             {QStringLiteral("number"), m_reports++},
                             {QStringLiteral("logMs"), checkpoint.milliseconds},
                             {QStringLiteral("events"), static_cast<qint64>(checkpoint.events)},
                             {QStringLiteral("digest"), QString::fromStdString(replay::sha256Hex(checkpoint.eventsText))}};
    m_server.report(m_origin, QJsonDocument(report).toJson(QJsonDocument::Compact));
}

StudyGame::~StudyGame() = default;

void StudyGame::deliver(GameEvents& game, Event event)
{
    m_recorder.deliver(game, event);
    // The core makes its code once, at game over; the recorder has then logged the result.
    if (m_state == State::Playing && m_recorder.log().result)
        gameOver();
}

QByteArray StudyGame::submission() const
{
    const QByteArray log = QByteArray::fromStdString(replay::gameLogJson(m_recorder.log()));
    const QJsonObject body{{QStringLiteral("session"), m_session},
                           {QStringLiteral("log"), QJsonDocument::fromJson(log).object()},
                           {QStringLiteral("offsetMinutes"), localOffsetMinutes()}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void StudyGame::gameOver()
{
    // Kept before it is sent: if the program ends while the answer is on its way, the next
    // start sends it again, and the server answers a session's result once.
    m_reporting.stop();
    const QByteArray body = submission();
    m_pending.keep({m_session, m_origin, body});
    m_state = State::Sending;
    // The answer may come after this game has gone, as the program ends.
    m_server.submit(m_origin, body, [self = QPointer<StudyGame>(this)](const ResultsServerClient::Submitted& submitted) {
        if (self)
            self->answered(submitted);
    });
}

void StudyGame::answered(const ResultsServerClient::Submitted& submitted)
{
    if (submitted.outcome == ResultsServerClient::Submitted::Outcome::NotNow) {
        m_state = State::KeptForLater;
        return;
    }
    m_pending.forget(m_session);
    m_state = State::Acknowledged;
    if (!submitted.code.isEmpty() && m_showCode)
        m_showCode(submitted.code.toStdString());
}

void StudyGame::windowHidden(bool hidden)
{
    m_recorder.noteHidden(hidden);
}

void StudyGame::windowClosed()
{
    if (m_state != State::Sending && m_state != State::KeptForLater)
        return;
    // Sent at a later start, the log arrives long after its game: the window closed is the
    // stretch that explains it, as a page's hidden tab does.
    m_recorder.noteHidden(true);
    m_pending.keep({m_session, m_origin, submission()});
}

void sendPendingResults(PendingResults& pending, ResultsServerClient& server, std::function<void()> done)
{
    const std::vector<PendingResult> results = pending.all();
    auto left = std::make_shared<std::size_t>(results.size());
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    if (results.empty()) {
        if (*finished)
            (*finished)();
        return;
    }
    for (const PendingResult& result : results) {
        server.submit(result.origin, result.submission,
                      [&pending, session = result.session, left, finished](const ResultsServerClient::Submitted& submitted) {
                          if (submitted.outcome != ResultsServerClient::Submitted::Outcome::NotNow)
                              pending.forget(session);
                          if (--*left == 0 && *finished)
                              (*finished)();
                      });
    }
}

} // namespace brindova
