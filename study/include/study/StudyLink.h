#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace brindova {

// A study link as a collector hands it out, http(s)://HOST[:PORT]/play/<token>[?pid=...], or
// the same behind the scheme the desktop entry takes, brindova:https://HOST/play/<token>.
struct StudyLink {
    QUrl origin;   // http(s)://HOST[:PORT], where the study's server answers
    QString token; // the link's own part, which the server knows it by
    // The participant's ids the link carries (pid, PROLIFIC_PID, STUDY_ID, SESSION_ID).
    std::vector<std::pair<QString, QString>> participant;
};

// The scheme a study link opened from the desktop arrives in: the desktop entry declares
// x-scheme-handler/brindova, since the http(s) links themselves belong to the browser.
inline constexpr const char* studyLinkScheme = "brindova";

// The link read from its text; none for anything else (another path, no token, a scheme other
// than http or https).
std::optional<StudyLink> readStudyLink(const QString& text);

} // namespace brindova
