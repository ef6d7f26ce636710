// The game in a study as the program plays it, with real timers and silent media, its player a
// script:
//   play LINK PENDING_DIR   opens the session, prints "opened" once the window shows, plays a
//                           whole game (skips the intro, asks each question, answers at a human
//                           pace), and once the study server has answered the log or it has been
//                           kept for later, prints "result acknowledged|kept CODE" with the code
//                           in the result box, and closes the window
//   send PENDING_DIR        a later start: sends the results kept, and when every answer is in
//                           prints "sent N, kept M": how many it sent, how many are still kept
// A message box (a link refused) is printed as "message: <text>" and answered. With
// BRINDOVA_STUDY_SCREENSHOTS=DIR the window at the result is saved as DIR/result-<outcome>.png.
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "program/ResultCoding.h"
#include "program/StudyProgram.h"
#include "program/SystemTimeOfDay.h"
#include "study/PendingResults.h"
#include "study/ResultsServerClient.h"
#include "study/StudyGame.h"
#include "study/StudyLink.h"
#include "testsupport/SilentMediaHost.h"
#include "window/Form1.h"
#include "window/QtTimerBank.h"
#include "window/figures/FigureStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <iostream>
#include <string>

namespace {

using namespace brindova;

void answerMessageBoxes()
{
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::cout << "message: " << box->text().toStdString() << std::endl;
            box->button(QMessageBox::Ok)->click();
        }
    });
    watch->start(50);
}

// Every 120 ms the player looks at the window and does the one thing it shows to do.
void playByScript(Form1& form, const StudyGame& study)
{
    std::cout << "opened" << std::endl;
    auto* player = new QTimer(&form);
    QObject::connect(player, &QTimer::timeout, &form, [&form, &study, player] {
        const auto shown = [&form](const char* name) {
            auto* widget = form.findChild<QWidget*>(QString::fromLatin1(name));
            return widget && widget->isVisible() ? widget : nullptr;
        };
        if (auto* text1 = shown("Text1")) {
            const StudyGame::State state = study.state();
            if (state != StudyGame::State::Acknowledged && state != StudyGame::State::KeptForLater)
                return;
            player->stop();
            const QString outcome = state == StudyGame::State::Acknowledged ? "acknowledged" : "kept";
            std::cout << "result " << outcome.toStdString() << ' ' << static_cast<QLineEdit*>(text1)->text().toStdString()
                      << std::endl;
            // For a look at the result as the player sees it.
            if (const QString folder = qEnvironmentVariable("BRINDOVA_STUDY_SCREENSHOTS"); !folder.isEmpty())
                form.grab().save(folder + "/result-" + outcome + ".png");
            form.close();
        } else if (auto* skip = shown("Label4")) {
            QTest::mouseClick(skip, Qt::LeftButton);
        } else if (auto* question = shown("Command1")) {
            QTest::mouseClick(question, Qt::LeftButton);
        } else if (shown("Frame1")) {
            const int image = static_cast<int>(QRandomGenerator::global()->bounded(16));
            if (auto* target = shown(QStringLiteral("Image1(%1)").arg(image).toLatin1().constData()))
                QTest::mouseClick(target, Qt::LeftButton);
        }
    });
    player->start(120);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList words = QApplication::arguments();
    const bool play = words.size() == 4 && words[1] == QLatin1String("play");
    const bool send = words.size() == 3 && words[1] == QLatin1String("send");
    if (!play && !send) {
        std::cerr << "usage: study_scripted_game play LINK PENDING_DIR | send PENDING_DIR\n";
        return 2;
    }
    PendingResults pending(words.last());
    ResultsServerClient server;
    if (send) {
        const std::size_t kept = pending.all().size();
        bool running = false;
        sendPendingResults(pending, server, [&] {
            std::cout << "sent " << kept << ", kept " << pending.all().size() << std::endl;
            if (running)
                QCoreApplication::quit();
        });
        running = true;
        return kept == 0 ? 0 : QApplication::exec();
    }

    answerMessageBoxes();
    QString fault;
    const std::optional<StudyLink> link = studyLinkOf({words[0], QStringLiteral("--study"), words[2]}, fault);
    if (!link) {
        std::cerr << fault.toStdString() << '\n';
        return 2;
    }
    QtTimerBank timers;
    SilentMediaHost media;
    const FigureStore pictures(application.devicePixelRatio());
    ResultCoderFactoryOf<ExplainedResultCoder> resultCoders;
    SystemTimeOfDay timeOfDay;
    MixingRandomSource unusedRandomSource;
    return playGameInStudy({timers, media, pictures, resultCoders, timeOfDay, unusedRandomSource}, *link, server,
                           pending, playByScript);
}
