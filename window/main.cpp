#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "window/GameProgram.h"
#include "window/PlaceholderFigurePictures.h"
#include "window/QtTimerBank.h"
#include "window/SilentMediaHost.h"
#include "window/SystemTimeOfDay.h"

#include <QApplication>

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
    brindova::QtTimerBank timers;
    brindova::SilentMediaHost media;
    brindova::PlaceholderFigurePictures pictures;
    brindova::ResultCoderFactoryOf<PassThroughResultCoder> resultCoders;
    brindova::SystemTimeOfDay timeOfDay;
    brindova::MixingRandomSource randomSource;
    return brindova::playGame({timers, media, pictures, resultCoders, timeOfDay, randomSource});
}
