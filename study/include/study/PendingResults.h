#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <vector>

namespace brindova {

// A game's log on its way to the study's server: the session it belongs to, where to send it,
// and the submission's JSON as it is sent.
struct PendingResult {
    QString session;
    QUrl origin;
    QByteArray submission;
};

// The results not yet acknowledged by the study's server, one file each in the player's data
// folder, so that a game whose end found no network is sent at the next start. A result stays
// until the server has answered it; the server takes a session's result once, so sending one
// again after an answer that never arrived costs nothing.
class PendingResults {
public:
    explicit PendingResults(QString folder);

    // The player's own folder for them (XDG: ~/.local/share/org.brindova.brindova/pending-results).
    static QString defaultFolder();

    // Writes it whole or not at all (a new file renamed over the old); false if it cannot.
    bool keep(const PendingResult& result);
    // Every result kept, oldest first; a file that cannot be read is passed over.
    std::vector<PendingResult> all() const;
    void forget(const QString& session);

    const QString& folder() const { return m_folder; }

private:
    QString fileOf(const QString& session) const;

    QString m_folder;
};

// A session id as the server makes them, safe as a file name.
bool plainSessionId(const QString& session);

} // namespace brindova
