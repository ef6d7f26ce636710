#include "core/ExplainedFault.h"
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "media/GameMediaHost.h"
#include "program/FatalErrorMessage.h"
#include "program/GameProgram.h"
#include "program/ProcessEnd.h"
#include "program/ProgramStart.h"
#include "program/ResultCoding.h"
#include "program/SystemTimeOfDay.h"
#include "window/QtTimerBank.h"
#include "window/figures/FigureStore.h"

#include <QApplication>
#include <QTranslator>

#include <cstdlib>
#include <exception>
#include <memory>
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
    brindova::QtTimerBank timers;
    brindova::GameMediaHost media;
    brindova::ResultCoderFactoryOf<brindova::ExplainedResultCoder> resultCoders;
    brindova::SystemTimeOfDay timeOfDay;
    brindova::MixingRandomSource randomSource;
    try {
        const brindova::FigureStore pictures(application->devicePixelRatio());
        return brindova::playGame({timers, media, pictures, resultCoders, timeOfDay, randomSource});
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
