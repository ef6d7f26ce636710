#include "core/ExplainedFault.h"
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "media/GameMediaHost.h"
#include "program/FatalErrorMessage.h"
#include "program/GameProgram.h"
#include "program/ProcessEnd.h"
#include "program/ProgramStart.h"
#include "program/ResultCoding.h"
#include "program/StudyProgram.h"
#include "program/SystemTimeOfDay.h"
#include "study/PendingResults.h"
#include "study/ResultsServerClient.h"
#include "study/StudyGame.h"
#include "study/StudyLink.h"
#include "window/QtTimerBank.h"
#include "window/figures/FigureStore.h"

#include <QApplication>
#include <QTranslator>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

int runGame(int argc, char** argv)
{
    const std::unique_ptr<QApplication> application = brindova::openApplication(argc, argv);
    const std::unique_ptr<QTranslator> qtTexts = brindova::qtTranslationsInRussian();
    if (qtTexts)
        QApplication::installTranslator(qtTexts.get());
    brindova::FatalErrorMessage keyFault;
    if (brindova::refusedForTheKeySetting(keyFault))
        return EXIT_FAILURE;
    // The study edition's one option: the game played in a study's session (--study LINK, or a
    // brindova: link from the desktop entry).
    QString linkFault;
    const std::optional<brindova::StudyLink> studyLink = brindova::studyLinkOf(QApplication::arguments(), linkFault);
    if (!linkFault.isEmpty()) {
        brindova::FatalErrorMessage().report(linkFault.toStdString());
        return EXIT_FAILURE;
    }
    // Results of earlier study games that found no network go out now, whatever this run plays;
    // with none kept, no network is touched.
    brindova::PendingResults pending(brindova::PendingResults::defaultFolder());
    brindova::ResultsServerClient studyServer;
    brindova::sendPendingResults(pending, studyServer);
    brindova::QtTimerBank timers;
    brindova::GameMediaHost media;
    brindova::ResultCoderFactoryOf<brindova::ExplainedResultCoder> resultCoders;
    brindova::SystemTimeOfDay timeOfDay;
    brindova::MixingRandomSource randomSource;
    try {
        const brindova::FigureStore pictures(application->devicePixelRatio());
        const brindova::GameParts parts{timers, media, pictures, resultCoders, timeOfDay, randomSource};
        if (studyLink)
            return brindova::playGameInStudy(parts, *studyLink, studyServer, pending);
        return brindova::playGame(parts);
    } catch (const std::exception& error) {
        brindova::FatalErrorMessage().report(brindova::ExplainedFault("не удалось загрузить картинки фигур", error.what()).what());
        return EXIT_FAILURE;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Every part of the game has gone when runGame returns.
    brindova::endProcess(runGame(argc, argv));
}
