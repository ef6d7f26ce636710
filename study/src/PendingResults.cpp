/*
 * Keeps each pending result as one compact JSON file named by its session id, holding the origin
 * and the submission as a nested object. keep() writes through QSaveFile, so a commit replaces any
 * older file for the session whole. all() reads the files back by modification time and drops any
 * whose name, size, origin scheme or inner session does not fit. Every session id is checked
 * against a plain pattern before a path is built from it.
 */
#include "study/PendingResults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace brindova {

namespace {

// A kept result is a few hundred kilobytes; anything far larger is no file of ours.
constexpr qint64 largestFile = 4 * 1024 * 1024;

} // namespace

bool plainSessionId(const QString& session)
{
    // Letters, digits, underscore and dash, 1 to 100 of them: an id such as "../x" or "" fails, so
    // fileOf never names a path outside the folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_\\-]{1,100}$"));
    return plain.match(session).hasMatch();
}

PendingResults::PendingResults(QString folder) : m_folder(std::move(folder)) {}

QString PendingResults::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/pending-results");
}

QString PendingResults::fileOf(const QString& session) const
{
    return m_folder + QLatin1Char('/') + session + QStringLiteral(".json");
}

bool PendingResults::keep(const PendingResult& result)
{
    if (!plainSessionId(result.session) || !QDir().mkpath(m_folder))
        return false;
    // The folder and its files are the player's alone: the logs carry the study's session ids.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A submission that is not a JSON object is stored as an empty object; all() then passes that
    // file over, since its session no longer matches the file name.
    const QJsonObject kept{{QStringLiteral("origin"), result.origin.toString()},
                           {QStringLiteral("submission"), QJsonDocument::fromJson(result.submission).object()}};
    QSaveFile file(fileOf(result.session));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(kept).toJson(QJsonDocument::Compact));
    // Nothing reaches the final name until commit(); a failed write leaves any earlier file as it
    // was.
    return file.commit();
}

std::vector<PendingResult> PendingResults::all() const
{
    std::vector<PendingResult> results;
    // QDir::Time alone lists the newest first; Reversed puts the oldest first.
    QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : files) {
        // completeBaseName drops only the last suffix, so "abc.json" gives "abc"; a name with more
        // dots fails plainSessionId.
        const QString session = info.completeBaseName();
        if (!plainSessionId(session) || info.size() > largestFile)
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
        const QUrl origin(kept.value(QStringLiteral("origin")).toString(), QUrl::StrictMode);
        const QJsonObject submission = kept.value(QStringLiteral("submission")).toObject();
        if (!origin.isValid() || (origin.scheme() != QLatin1String("http") && origin.scheme() != QLatin1String("https"))
            || submission.value(QStringLiteral("session")).toString() != session)
            continue;
        // The submission is written out again in compact form, so what is sent is the parsed
        // object, not the file's own bytes.
        results.push_back({session, origin, QJsonDocument(submission).toJson(QJsonDocument::Compact)});
    }
    return results;
}

void PendingResults::forget(const QString& session)
{
    // An id that fails the pattern is ignored, so no path is built from it.
    if (plainSessionId(session))
        QFile::remove(fileOf(session));
}

} // namespace brindova
