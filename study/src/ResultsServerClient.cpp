#include "study/ResultsServerClient.h"

#include "study/PendingResults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace brindova {

namespace {

// What the player reads when the server cannot be reached as the game starts.
const char* const unreachableMessage = "Не удалось связаться с сервером исследования. Проверьте подключение к сети и откройте ссылку ещё раз.";
// When the server refuses the link without saying why in its own words.
const char* const refusedMessage = "Эта ссылка на исследование не действует.";

// The answers are small; a larger one is no answer of the server's.
constexpr qint64 largestAnswer = 64 * 1024;

QJsonObject answerOf(QNetworkReply* reply)
{
    return QJsonDocument::fromJson(reply->read(largestAnswer)).object();
}

int statusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

ResultsServerClient::ResultsServerClient(QObject* parent) : QObject(parent) {}

ResultsServerClient::~ResultsServerClient() = default;

QNetworkReply* ResultsServerClient::post(const QUrl& origin, const char* path, const QByteArray& body, int timeoutMs)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QUrl url = origin;
    url.setPath(QString::fromLatin1(path));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    // A study link is http or https as the collector made it; a redirect elsewhere is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return m_network->post(request, body);
}

void ResultsServerClient::openSession(const StudyLink& link, std::function<void(const Opening&)> answered)
{
    QJsonObject body{{QStringLiteral("link"), link.token}};
    for (const auto& [name, value] : link.participant)
        body.insert(name, value);
    QNetworkReply* reply = post(link.origin, "/api/sessions", QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [reply, answered = std::move(answered)] {
        reply->deleteLater();
        Opening opening;
        const int status = statusOf(reply);
        const QJsonObject answer = answerOf(reply);
        if (status == 200) {
            bool isNumber = false;
            opening.seed = answer.value(QStringLiteral("seed")).toString().toULongLong(&isNumber);
            opening.session = answer.value(QStringLiteral("session")).toString();
            if (isNumber && plainSessionId(opening.session)) {
                opening.outcome = Opening::Outcome::Opened;
                return answered(opening);
            }
        }
        if (status == 404 || status == 410 || status == 429) {
            opening.outcome = Opening::Outcome::Refused;
            opening.message = answer.value(QStringLiteral("message")).toString(QString::fromUtf8(refusedMessage));
            return answered(opening);
        }
        opening.message = QString::fromUtf8(unreachableMessage);
        answered(opening);
    });
}

void ResultsServerClient::submit(const QUrl& origin, const QByteArray& submission,
                                 std::function<void(const Submitted&)> answered)
{
    QNetworkReply* reply = post(origin, "/api/results", submission);
    connect(reply, &QNetworkReply::finished, this, [reply, answered = std::move(answered)] {
        reply->deleteLater();
        Submitted submitted;
        const int status = statusOf(reply);
        if (status == 200) {
            const QJsonObject answer = answerOf(reply);
            submitted.outcome = Submitted::Outcome::Stored;
            submitted.verdict = answer.value(QStringLiteral("verdict")).toString();
            // The code goes into the result box: only a code's own letters, digits and dashes.
            static const QRegularExpression codeLike(QStringLiteral("^[0-9A-Za-z\\-]{1,64}$"));
            const QString code = answer.value(QStringLiteral("code")).toString();
            if (codeLike.match(code).hasMatch())
                submitted.code = code;
        } else if (status == 400 || status == 404 || status == 413) {
            // The server will never take it: sending it again would only repeat this.
            submitted.outcome = Submitted::Outcome::Never;
        }
        answered(submitted);
    });
}

void ResultsServerClient::report(const QUrl& origin, const QByteArray& report)
{
    QNetworkReply* reply = post(origin, "/api/reports", report, reportTimeoutMs);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace brindova
