/*
 * Finds a study link among the program's arguments and plays a game inside a study session. The
 * session is opened in a nested event loop, and a refusal ends the run with an information box.
 * Once it is open, the recorder, a seeded random source and the StudyGame replace the coders,
 * clock, random source and event passage in the game's parts.
 */
#include "program/StudyProgram.h"

#include "core/MixingRandomSource.h"
#include "replay/GameRecorder.h"
#include "study/PendingResults.h"
#include "study/ResultsServerClient.h"
#include "study/StudyGame.h"
#include "study/StudyLink.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace brindova {

namespace {

// Tells the study when the window is minimized or shown again, and when it closes.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(StudyGame& study) : m_study(study) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            m_study.windowHidden(static_cast<QWidget*>(watched)->isMinimized());
        else if (event->type() == QEvent::Close)
            m_study.windowClosed();
        return false;
    }

private:
    StudyGame& m_study;
};

// Why no game starts: a link used up or unknown, or no server; no fault of the game.
void tellWhyNoGame(const QString& message)
{
    std::fprintf(stderr, "brindova: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
    // At most 500 characters of the message are shown; the full text went to standard error above.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Brindova"), message.left(500), QMessageBox::Ok);
    // The words may be the server's: shown as text, never as markup that could load or link.
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

std::optional<StudyLink> studyLinkOf(const QStringList& arguments, QString& fault)
{
    // When --study is present, any argument that starts with the link scheme is ignored.
    const qsizetype at = arguments.indexOf(QStringLiteral("--study"));
    QString text;
    if (at >= 0) {
        if (at + 1 >= arguments.size()) {
            fault = QStringLiteral("после --study нужна ссылка на исследование");
            return std::nullopt;
        }
        text = arguments[at + 1];
    } else {
        const QString scheme = QString::fromLatin1(studyLinkScheme) + QLatin1Char(':');
        // The program's own path, the first argument, is skipped; if several arguments carry the
        // scheme, matched case-insensitively, the last one wins.
        for (const QString& argument : arguments.mid(1))
            if (argument.startsWith(scheme, Qt::CaseInsensitive))
                text = argument;
        if (text.isEmpty())
            return std::nullopt;
    }
    std::optional<StudyLink> link = readStudyLink(text);
    // A malformed link also returns nullopt, so a caller must look at fault to tell no link from a
    // bad one.
    if (!link)
        fault = QStringLiteral("это не ссылка на исследование: ") + text.left(200);
    return link;
}

int playGameInStudy(const GameParts& parts, const StudyLink& link, ResultsServerClient& server, PendingResults& pending,
                    const std::function<void(Form1&, const StudyGame&)>& whenShown)
{
    ResultsServerClient::Opening opening;
    QEventLoop waiting;
    server.openSession(link, [&](const ResultsServerClient::Opening& answer) {
        opening = answer;
        waiting.quit();
    });
    // Blocks here until the callback quits the loop, while events keep being handled.
    waiting.exec();
    if (opening.outcome != ResultsServerClient::Opening::Outcome::Opened) {
        tellWhyNoGame(opening.message);
        return EXIT_FAILURE;
    }

    QElapsedTimer clock;
    clock.start();
    // Milliseconds since the session opened, finer than a millisecond from the nanosecond count:
    // 1500000 ns gives 1.5.
    const auto elapsedMs = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
    replay::GameRecorder recorder(opening.seed, parts.timeOfDay, parts.resultCoders, elapsedMs);
    // The same seed goes to the recorder and to the random source, so the logged seed is the one
    // the game draws from.
    MixingRandomSource randomSource(opening.seed);
    StudyGame study(recorder, server, pending, link.origin, opening.session);
    WindowWatch watch(study);
    const GameParts studyParts{parts.timers,
                               parts.media,
                               parts.pictures,
                               recorder.resultCoders(),
                               recorder.timeOfDay(),
                               randomSource,
                               [&study](GameEvents& game, Event event) { study.deliver(game, event); }};
    // The watch and the code display are attached once the window exists; study, watch and
    // recorder live on this frame for the whole game.
    return playGame(studyParts, [&](Form1& form) {
        form.installEventFilter(&watch);
        study.setShowCode([&form](const std::string& code) { form.replaceResultCode(code); });
        if (whenShown)
            whenShown(form, study);
    });
}

} // namespace brindova
