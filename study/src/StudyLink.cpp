/*
 * Turns pasted text into a StudyLink. The text is trimmed and may carry the study-link scheme plus
 * a colon in front, in any letter case, which is dropped. What is left must be a strict http or
 * https URL with a host and no user info. Its path must be /play/ followed by a 20 to 64 character
 * token, with an optional trailing slash. Any other input gives nullopt.
 */
#include "study/StudyLink.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace brindova {

std::optional<StudyLink> readStudyLink(const QString& text)
{
    QString plain = text.trimmed();
    const QString scheme = QString::fromLatin1(studyLinkScheme) + QLatin1Char(':');
    if (plain.startsWith(scheme, Qt::CaseInsensitive))
        plain = plain.mid(scheme.size());
    const QUrl url(plain, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    // The tokens the server makes: its alphabet, no other path.
    static const QRegularExpression playPath(QStringLiteral("^/play/([A-Za-z0-9_\\-]{20,64})/?$"));
    const QRegularExpressionMatch match = playPath.match(url.path());
    if (!match.hasMatch())
        return std::nullopt;
    StudyLink link;
    // The origin keeps only scheme, host and port; the token is held separately in link.token.
    link.origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    link.token = match.captured(1);
    const QUrlQuery query(url);
    // Only these four keys are copied, in this fixed order, each at most once, with its first
    // value fully decoded; absent keys are skipped and unknown keys are ignored.
    for (const char* name : {"pid", "PROLIFIC_PID", "STUDY_ID", "SESSION_ID"}) {
        const QString key = QString::fromLatin1(name);
        if (query.hasQueryItem(key))
            link.participant.emplace_back(key, query.queryItemValue(key, QUrl::FullyDecoded));
    }
    return link;
}

} // namespace brindova
