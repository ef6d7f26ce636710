// A run of the game as the program plays it, on the virtual clock, scripted by its argument:
//   fault-in-make-code   skips the intro and plays to game over with a result coder out of order
//   fault-in-load        starts with a video player that cannot open the intro
//   close-in-<phase>     closes the window in the intro, countdown, playing or over phase
// Every message box the program shows is printed as "message: <text>" and answered once, by its
// button, or by the key a second argument names ("return" or "escape").
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "window/Form1.h"
#include "program/GameProgram.h"
#include "window/figures/FigureStore.h"
#include "testsupport/FixedTimeOfDay.h"
#include "testsupport/RecordingResultCoders.h"
#include "testsupport/SilentMediaHost.h"
#include "testsupport/VirtualTimerBank.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace brindova;

class VideoThatCannotOpen : public SilentMediaHost {
public:
    MediaPlayers& players() override { return m_players; }

private:
    class Players : public MediaPlayers {
    public:
        void openAndPlay(Player player, const std::string& fileName) override
        {
            throw std::runtime_error(std::string(nameOf(player)) + " cannot open " + fileName);
        }
        void stop(Player) override {}
        void setFileName(Player, const std::string&) override {}
        void setRepeatCount(Player, std::int32_t) override {}
    };
    Players m_players;
};

// Milliseconds on the virtual clock after "SKIP" at which each script closes the window or
// stops playing; the intro is never skipped by close-in-intro.
const std::map<std::string, int> scriptTimes{
    {"fault-in-load", 0},          {"fault-in-make-code", 100000}, {"close-in-intro", 0},
    {"close-in-countdown", 2000},  {"close-in-playing", 30000},    {"close-in-over", 100000},
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string script = argc > 1 ? argv[1] : "";
    if (!scriptTimes.contains(script)) {
        std::cerr << "usage: program_scripted_game <script>, the scripts listed at the top of ScriptedGame.cpp\n";
        return 2;
    }

    VirtualTimerBank timers;
    SilentMediaHost silentMedia;
    VideoThatCannotOpen brokenMedia;
    const FigureStore pictures(application.devicePixelRatio());
    test::RecordingResultCoders coders;
    coders.outOfOrder = script == "fault-in-make-code";
    test::FixedTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    MediaHost& media = script == "fault-in-load" ? static_cast<MediaHost&>(brokenMedia) : silentMedia;

    const std::string answer = argc > 2 ? argv[2] : "button";
    QTimer answerer;
    QMessageBox* answered = nullptr;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered)
            return;
        answered = box;
        std::cout << "message: " << box->text().toStdString() << std::endl;
        if (answer == "return")
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::Ok)->click();
    });
    answerer.start(20);

    return playGame({timers, media, pictures, coders, timeOfDay, randomSource}, [&](Form1& form) {
        QTimer::singleShot(0, &form, [&] {
            if (!QTest::qWaitForWindowExposed(&form))
                std::cerr << "the window was not shown in time\n";
            if (script != "close-in-intro")
                QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("Label4")), Qt::LeftButton);
            timers.advance(scriptTimes.at(script));
            // After a fault the program has ended its event loop already; closing changes nothing.
            form.close();
        });
    });
}
