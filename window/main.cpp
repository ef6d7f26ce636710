#include "core/GameCore.h"
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "window/FatalError.h"
#include "window/Form1.h"
#include "window/GameCoreEvents.h"
#include "window/PlaceholderFigurePictures.h"
#include "window/QtTimerBank.h"
#include "window/SilentMediaHost.h"
#include "window/SystemTimeOfDay.h"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

// Stands in for the result coder library until it arrives: the code is the result text itself.
class PassThroughResultCoder {
public:
    std::string MakeCode(std::string text) { return text; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    using namespace brindova;

    QtTimerBank timers;
    SilentMediaHost media;
    PlaceholderFigurePictures pictures;
    ResultCoderFactoryOf<PassThroughResultCoder> resultCoders;
    SystemTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    FatalErrorMessage fatalErrors;

    try {
        Form1 form(timers, media, pictures, fatalErrors);
        GameCore core({form, media.players(), resultCoders, timeOfDay, randomSource});
        GameCoreEvents events(core);
        form.start(events);
        if (fatalErrors.happened())
            return EXIT_FAILURE;
        form.show();
        return application.exec();
    } catch (const std::exception& error) {
        // The window could not be made.
        fatalErrors.report(error.what());
        return EXIT_FAILURE;
    }
}
