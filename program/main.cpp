#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "media/ProcessEnd.h"
#include "media/QtMediaHost.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Error.h"
#include "resultcoder/Key.h"
#include "window/FatalError.h"
#include "window/GameProgram.h"
#include "window/ProgramStart.h"
#include "window/QtTimerBank.h"
#include "window/SystemTimeOfDay.h"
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
    // A key setting that cannot sign would lose the result after a whole game: refuse to start.
    try {
        brindova::resultcoder::checkKeySetting();
    } catch (const brindova::resultcoder::KeyError& fault) {
        brindova::FatalErrorMessage().report(fault.what());
        return EXIT_FAILURE;
    }
    brindova::QtTimerBank timers;
    brindova::QtMediaHost media;
    brindova::ResultCoderFactoryOf<brindova::resultcoder::Coder> resultCoders;
    brindova::SystemTimeOfDay timeOfDay;
    brindova::MixingRandomSource randomSource;
    try {
        const brindova::FigureStore pictures(application->devicePixelRatio());
        return brindova::playGame({timers, media, pictures, resultCoders, timeOfDay, randomSource});
    } catch (const std::exception& error) {
        brindova::FatalErrorMessage().report(std::string("не удалось загрузить картинки фигур: ") + error.what());
        return EXIT_FAILURE;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Every part of the game has gone when runGame returns.
    brindova::endProcess(runGame(argc, argv));
}
