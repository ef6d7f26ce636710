// A run of the real program, its window and its media players, on the virtual clock, for the
// faults of a damaged install or machine:
//
//   robustness_fault_run --media-dir DIR play             plays to the result, prints it, closes
//   robustness_fault_run --media-dir DIR close-in-PHASE   closes the window in that phase:
//       intro, countdown, reveal, hide, answering, pause or result
//
// The media files are looked up in DIR only. The result code is made as the game makes it
// (BRINDOVA_RESULT_KEY_FILE applies). Prints "result: <Text1>" when the result is shown,
// "closing in <phase>" and then "timers running after close: N", and every message box the
// program shows as "message: <text>" (which it then answers). The exit status is the program's.
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "core/TimeOfDay.h"
#include "media/MediaFileLocator.h"
#include "media/GameMediaHost.h"
#include "program/FatalErrorMessage.h"
#include "program/GameProgram.h"
#include "program/ProcessEnd.h"
#include "program/ResultCoding.h"
#include "window/Form1.h"
#include "testsupport/FixedTimeOfDay.h"
#include "window/figures/FigureStore.h"
#include "testsupport/VirtualTimerBank.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace brindova;

// How far the virtual clock moves between two looks at the window: short enough to find the
// hide animation (150 ms), long enough to play a game in a moment.
constexpr std::int64_t step = 5;
// Intro, countdown, the game and the pause after it, with room to spare.
constexpr std::int64_t longestRun = 200'000;

bool anyRevealTimer(const TimerBank& timers)
{
    for (int slot = 0; slot < slotCount; ++slot) {
        if (timers.interval(timer1(slot)) > 0)
            return true;
    }
    return false;
}

int runningTimers(const TimerBank& timers)
{
    int running = 0;
    for (int index = 0; index < timerCount; ++index)
        running += timers.interval(static_cast<Timer>(index)) > 0 ? 1 : 0;
    return running;
}

// Plays the game as a quick player in the real window and stops where `stopHere` says.
class Player {
public:
    Player(Form1& form, VirtualTimerBank& timers, const bool& faultShown)
        : m_form(form), m_timers(timers), m_faultShown(faultShown)
    {
    }

    bool shown(const char* name) const
    {
        const QWidget* widget = m_form.findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    }

    // Plays until `stopHere` holds; false when the program stopped first or the game never got there.
    bool playUntil(const std::function<bool()>& stopHere)
    {
        const std::int64_t end = m_timers.now() + longestRun;
        while (!m_faultShown && m_form.isVisible()) {
            QCoreApplication::processEvents();
            if (stopHere())
                return true;
            if (m_timers.now() >= end)
                return false;
            act();
            if (stopHere())
                return true;
            m_timers.advance(step);
        }
        return false;
    }

private:
    void act()
    {
        // A player who answers every few moments, right or wrong as it falls.
        if (++m_turn % 40 != 0)
            return;
        if (shown("Command1"))
            click("Command1");
        else if (shown("Frame1"))
            click(("Image1(" + std::to_string(m_turn / 40 % 16) + ")").c_str());
    }

    void click(const char* name)
    {
        QTest::mouseClick(m_form.findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    Form1& m_form;
    VirtualTimerBank& m_timers;
    const bool& m_faultShown;
    int m_turn = 0;
};

std::optional<std::function<bool()>> phaseTest(const std::string& phase, Player& player, const VirtualTimerBank& timers)
{
    const std::map<std::string, std::function<bool()>> phases{
        {"intro", [&] { return player.shown("Label4") && !player.shown("Text1"); }},
        {"countdown", [&] { return timers.interval(Timer::Timer4) > 0; }},
        {"reveal", [&] { return anyRevealTimer(timers) && !player.shown("Text1"); }},
        {"hide", [&] { return timers.interval(Timer::Timer2) > 0 && !player.shown("Text1"); }},
        {"answering", [&] { return player.shown("Frame1") && !player.shown("Text1"); }},
        {"pause", [&] { return timers.interval(Timer::Timer3) > 0 && !player.shown("Text1"); }},
        {"result", [&] { return player.shown("Text1"); }},
    };
    const auto found = phases.find(phase);
    if (found == phases.end())
        return std::nullopt;
    return found->second;
}

void run(Form1& form, VirtualTimerBank& timers, const std::string& script, const bool& faultShown)
{
    if (!QTest::qWaitForWindowExposed(&form))
        std::cerr << "the window was not shown in time\n";
    Player player(form, timers, faultShown);
    const std::string phase = script == "play" ? "result" : script.substr(std::string("close-in-").size());
    const std::optional<std::function<bool()>> inPhase = phaseTest(phase, player, timers);
    if (phase != "intro")
        QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("Label4")), Qt::LeftButton);
    if (!inPhase || !player.playUntil(*inPhase)) {
        if (!faultShown)
            std::cout << "never reached " << phase << std::endl;
        return;
    }
    if (script == "play") {
        std::cout << "result: " << form.findChild<QLineEdit*>(QStringLiteral("Text1"))->text().toStdString() << std::endl;
        form.close();
        return;
    }
    std::cout << "closing in " << phase << std::endl;
    form.close();
    timers.advance(longestRun);
    std::cout << "timers running after close: " << runningTimers(timers) << std::endl;
}

int runProgram(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 4 || std::string(argv[1]) != "--media-dir") {
        std::cerr << "usage: robustness_fault_run --media-dir DIR play|close-in-PHASE\n";
        return 2;
    }
    const std::string script = argv[3];

    bool faultShown = false;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            faultShown = true;
            std::cout << "message: " << box->text().toStdString() << std::endl;
            box->accept();
        }
    });
    answerer.start(20);

    // As the program starts: a broken key setting ends it before the intro.
    FatalErrorMessage keyFault;
    if (refusedForTheKeySetting(keyFault))
        return EXIT_FAILURE;

    VirtualTimerBank timers;
    GameMediaHost media(MediaFileLocator({argv[2]}), std::cerr);
    const FigureStore pictures(application.devicePixelRatio());
    ResultCoderFactoryOf<ExplainedResultCoder> resultCoders;
    test::FixedTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    return playGame({timers, media, pictures, resultCoders, timeOfDay, randomSource}, [&](Form1& form) {
        QTimer::singleShot(0, &form, [&] { run(form, timers, script, faultShown); });
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Ends as the program does.
    endProcess(runProgram(argc, argv));
}
