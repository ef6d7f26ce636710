/*
 * Builds the window and the core for one run, starts the game, shows the window and runs the Qt
 * event loop, turning any fault into a failure status.
 */
#include "program/GameProgram.h"

#include "core/ExplainedFault.h"
#include "core/GameCore.h"
#include "program/FatalErrorMessage.h"
#include "window/Form1.h"
#include "window/MediaHost.h"

#include <QApplication>

#include <cstdlib>
#include <exception>
#include <string>

namespace brindova {

int playGame(const GameParts& parts, const std::function<void(Form1&)>& whenShown)
{
    FatalErrorMessage fatalErrors;
    try {
        Form1 form(parts.timers, parts.media, parts.pictures, fatalErrors);
        GameCore core({form, parts.media.players(), parts.resultCoders, parts.timeOfDay, parts.randomSource});
        form.start(core, parts.passage);
        // A fault reported during start() could not stop a loop that was not running yet, so it is
        // checked here before the window is shown.
        if (fatalErrors.happened())
            return EXIT_FAILURE;
        form.fitToScreen();
        form.show();
        if (whenShown)
            whenShown(form);
        const int status = QApplication::exec();
        return fatalErrors.happened() ? EXIT_FAILURE : status;
    } catch (const std::exception& error) {
        fatalErrors.report(ExplainedFault("не удалось создать окно игры", error.what()).what());
        return EXIT_FAILURE;
    }
}

} // namespace brindova
