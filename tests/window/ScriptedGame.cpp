// A run of the game as the program plays it, on the virtual clock, scripted by its argument:
//   fault-in-make-code   skips the intro and plays to game over with a result coder out of order
//   fault-in-load        starts with a video player that cannot open the intro
//   close-in-<phase>     closes the window in the intro, countdown, playing or over phase
// Every message box the program shows is printed as "message: <text>" and answered.
#include "TestServices.h"
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "window/Form1.h"
#include "window/GameProgram.h"
#include "window/figures/FigureStore.h"
#include "window/SilentMediaHost.h"
#include "window/VirtualTimerBank.h"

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

class CoderOutOfOrder {
public:
    std::string MakeCode(std::string) { throw std::runtime_error("the result coder is out of order"); }
};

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

// Milliseconds after "SKIP" at which the window is closed, by phase; the intro is not skipped.
const std::map<std::string, int> closeTimes{{"countdown", 2000}, {"playing", 30000}, {"over", 100000}};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string script = argc > 1 ? argv[1] : "";

    VirtualTimerBank timers;
    SilentMediaHost silentMedia;
    VideoThatCannotOpen brokenMedia;
    const FigureStore pictures(application.devicePixelRatio());
    ResultCoderFactoryOf<test::BracketingCoder> workingCoders;
    ResultCoderFactoryOf<CoderOutOfOrder> brokenCoders;
    test::FixedTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    MediaHost& media = script == "fault-in-load" ? static_cast<MediaHost&>(brokenMedia) : silentMedia;
    ResultCoderFactory& coders = script == "fault-in-make-code" ? static_cast<ResultCoderFactory&>(brokenCoders) : workingCoders;

    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::cout << "message: " << box->text().toStdString() << std::endl;
            box->accept();
        }
    });
    answerer.start(20);

    return playGame({timers, media, pictures, coders, timeOfDay, randomSource}, [&](Form1& form) {
        QTimer::singleShot(0, &form, [&] {
            if (!QTest::qWaitForWindowExposed(&form))
                throw std::runtime_error("the window did not show");
            if (script == "close-in-intro") {
                form.close();
                return;
            }
            QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("Label4")), Qt::LeftButton);
            if (script == "fault-in-make-code") {
                timers.advance(100000);
                return;
            }
            const std::string phase = script.substr(script.find_last_of('-') + 1);
            if (!closeTimes.contains(phase) || script.rfind("close-in-", 0) != 0)
                throw std::invalid_argument("unknown script " + script);
            timers.advance(closeTimes.at(phase));
            form.close();
        });
    });
}
