// The game's window on a real X server with a real window manager, on one screen (see issue 26):
// it must lie inside the screen's free area, frame and all, and a click of the real mouse on
// "SKIP" must skip the intro; at game over the result box must be on the screen too. Run by
// `fits-the-screen` under Xvfb with a window manager, once per screen size and scale factor.
// With BRINDOVA_FIT_SCREENSHOTS naming a folder it keeps a photograph of the screen at each step.
#include "core/MixingRandomSource.h"
#include "core/ResultCoder.h"
#include "window/Form1.h"
#include "program/GameProgram.h"
#include "window/figures/FigureStore.h"
#include "testsupport/FixedTimeOfDay.h"
#include "testsupport/RecordingResultCoders.h"
#include "testsupport/SilentMediaHost.h"
#include "testsupport/VirtualTimerBank.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <iostream>
#include <string>

namespace {

using namespace brindova;

std::string text(const QRect& rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + " at " + std::to_string(rect.x()) + ","
           + std::to_string(rect.y());
}

class FitCheck {
public:
    FitCheck(Form1& form, VirtualTimerBank& timers) : m_form(form), m_timers(timers) {}

    void run()
    {
        // A window manager frames the window only once it is on screen; the window is then
        // fitted again and moved.
        if (!QTest::qWaitFor([this] { return m_form.frameGeometry() != m_form.geometry(); }, 30000))
            fail("the window manager framed no window within 30 s");
        const QRect available = m_form.screen()->availableGeometry();
        const bool inside = QTest::qWaitFor([&] { return available.contains(m_form.frameGeometry()); }, 30000);
        // The window manager may still move the window once it lies inside: go on when its frame
        // has held still over three looks in a row.
        QRect last;
        int stillLooks = 0;
        QTest::qWaitFor([&] {
            stillLooks = m_form.frameGeometry() == last ? stillLooks + 1 : 0;
            last = m_form.frameGeometry();
            return stillLooks >= 3;
        }, 10000);
        std::cout << "screen " << text(m_form.screen()->geometry()) << ", free area " << text(available) << ", pixel ratio "
                  << m_form.devicePixelRatioF() << "; window at scale " << m_form.layoutScale() << ": client area "
                  << text(m_form.geometry()) << ", frame " << text(m_form.frameGeometry()) << std::endl;
        if (!inside || !available.contains(m_form.frameGeometry()))
            fail("the window, frame included, does not lie inside the screen's free area");
        photograph("intro");

        QWidget* skip = control("Label4");
        if (!m_form.rect().contains(QRect(skip->mapTo(&m_form, QPoint(0, 0)), skip->size())))
            fail("\"SKIP\" does not lie inside the window");
        clickOnScreen(skip->mapToGlobal(skip->rect().center()));
        if (!QTest::qWaitFor([this] { return !control("Frame3")->isVisible(); }, 5000))
            fail("a click on \"SKIP\" did not skip the intro");
        else
            std::cout << "a click on \"SKIP\" skipped the intro" << std::endl;

        // The countdown and the first row of figures, with the Question button shown.
        m_timers.advance(5000);
        photograph("round");
        // To game over on the virtual clock: the result box shows on the result panel.
        m_timers.advance(95000);
        QWidget* result = control("Text1");
        const QRect resultOnScreen(result->mapToGlobal(QPoint(0, 0)), result->size());
        if (!result->isVisible() || !available.contains(resultOnScreen))
            fail("the result box " + text(resultOnScreen) + " is not on the screen");
        photograph("result");
        m_form.close();
    }

    bool failed() const { return m_failed; }

private:
    QWidget* control(const char* name) const { return m_form.findChild<QWidget*>(QString::fromLatin1(name)); }

    void fail(const std::string& what)
    {
        std::cout << "FAILED: " << what << std::endl;
        m_failed = true;
    }

    // A click of the X server's own pointer, at a point in the screen's logical pixels.
    void clickOnScreen(QPoint logical)
    {
        const qreal ratio = m_form.devicePixelRatioF();
        const QString x = QString::number(std::lround(logical.x() * ratio));
        const QString y = QString::number(std::lround(logical.y() * ratio));
        std::cout << "clicking at " << x.toStdString() << "," << y.toStdString() << " on the screen" << std::endl;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y,
                                                  QStringLiteral("click"), QStringLiteral("1")});
        // The event loop runs meanwhile, so the window takes the click as it comes.
        if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000) || xdotool.exitCode() != 0)
            fail("xdotool could not click");
    }

    void photograph(const char* step) const
    {
        const QString folder = qEnvironmentVariable("BRINDOVA_FIT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        // Painted now, and on the screen once the X server has taken every request.
        m_form.repaint();
        QGuiApplication::sync();
        QDir().mkpath(folder);
        const QString name = QStringLiteral("%1-%2.png").arg(qEnvironmentVariable("BRINDOVA_FIT_CASE"), QLatin1String(step));
        m_form.screen()->grabWindow(0).save(QDir(folder).filePath(name));
    }

    Form1& m_form;
    VirtualTimerBank& m_timers;
    bool m_failed = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    VirtualTimerBank timers;
    SilentMediaHost media;
    const FigureStore pictures(application.devicePixelRatio());
    test::RecordingResultCoders coders;
    test::FixedTimeOfDay timeOfDay;
    MixingRandomSource randomSource;
    bool failed = true;
    const int status = playGame({timers, media, pictures, coders, timeOfDay, randomSource}, [&](Form1& form) {
        QTimer::singleShot(0, &form, [&] {
            FitCheck check(form, timers);
            check.run();
            failed = check.failed();
        });
    });
    return status == 0 && !failed ? 0 : 1;
}
