/*
 * Starts the game: creates the application, refuses to start when the result key setting cannot
 * sign, then builds the timers, media host, result coders, clock and random source, loads the
 * pictures and hands them all to playGame, whose status becomes the exit status.
 */
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "media/QtMediaHost.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Error.h"
#include "resultcoder/Key.h"
#include "window/FatalError.h"
#include "window/GameProgram.h"
#include "window/QtTimerBank.h"
#include "window/SystemTimeOfDay.h"
#include "window/figures/FigureStore.h"

#include <QApplication>

#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    // Created first: the picture store needs a QGuiApplication.
    QApplication application(argc, argv);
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
        // The application's ratio is the highest of all screens, so the double-density pictures
        // are prepared only when some screen needs them.
        const brindova::FigureStore pictures(application.devicePixelRatio());
        return brindova::playGame({timers, media, pictures, resultCoders, timeOfDay, randomSource});
    } catch (const std::exception& error) {
        // The pictures could not be loaded.
        brindova::FatalErrorMessage().report(error.what());
        return EXIT_FAILURE;
    }
}
