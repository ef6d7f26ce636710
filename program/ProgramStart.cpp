#include "window/ProgramStart.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStringList>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace brindova {

namespace {

// Qt's messages while the QApplication is made: held back, since all of them would follow the
// one line that says what went wrong.
QStringList heldMessages;
const char* invokedAs = "brindova";

std::string noScreenLine()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    std::string missing;
    if (!platform.isEmpty())
        missing = "не удалось запустить платформу Qt «" + platform.toStdString() + "» (QT_QPA_PLATFORM)";
    else if (!display.isEmpty())
        missing = "не удалось открыть экран DISPLAY=" + display.toStdString();
    else if (!wayland.isEmpty())
        missing = "не удалось открыть экран WAYLAND_DISPLAY=" + wayland.toStdString();
    else
        missing = "нет экрана: не задана переменная DISPLAY";
    return "brindova: " + missing + "; без экрана игра идёт так: xvfb-run -a -s \"-screen 0 1024x768x24\" " + invokedAs
           + "\n";
}

void holdWhileOpening(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages.push_back(message);
        return;
    }
    // Qt gives up on the screen here and would abort after this handler returns.
    std::fputs(noScreenLine().c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

using Placement = std::function<void(QWidget&)>;

// Places the window once more when its frame appears, so the whole window is placed.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget& window, Placement place) : QObject(&window), m_window(window), m_place(std::move(place))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool placementEvent = event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show;
        if (placementEvent && m_window.frameGeometry().size() != m_window.size()) {
            m_window.removeEventFilter(this);
            const Placement place = m_place;
            deleteLater();
            place(m_window);
        }
        return false;
    }

private:
    QWidget& m_window;
    Placement m_place;
};

// Runs `place` now, and once more when the window manager has added the frame.
void placeNowAndFramed(QWidget& window, const Placement& place)
{
    place(window);
    if (window.frameGeometry().size() == window.size())
        new FramePlacement(window, place);
}

void centreAsItIs(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        window.move(openingFrame(window.frameGeometry().size(), screen->availableGeometry()).topLeft());
}

} // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char** argv)
{
    if (argc > 0 && argv[0])
        invokedAs = argv[0];
    // The window's class (WM_CLASS) and, on Wayland, its app id name the desktop entry, so docks
    // and task bars match the window to its launcher; the title stays the plain name.
    QApplication::setApplicationName(QString::fromLatin1(applicationId));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindova"));
    QApplication::setDesktopFileName(QString::fromLatin1(applicationId));

    const QtMessageHandler previous = qInstallMessageHandler(holdWhileOpening);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& message : std::as_const(heldMessages))
        qWarning("%s", qPrintable(message));
    heldMessages.clear();
    return application;
}

std::unique_ptr<QTranslator> qtTranslationsInRussian()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

QRect openingFrame(QSize frameSize, const QRect& available)
{
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(available.center());
    frame.moveTop(std::max(frame.top(), available.top()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    return frame;
}

// For a window, move() places the outer corner of its frame.
void centreOnScreen(QWidget& window)
{
    if (!window.screen())
        return;
    placeNowAndFramed(window, centreAsItIs);
}

qreal fittingScale(QSize clientArea, const QMargins& frame, const QRect& available)
{
    const qreal across = static_cast<qreal>(available.width() - frame.left() - frame.right()) / clientArea.width();
    const qreal down = static_cast<qreal>(available.height() - frame.top() - frame.bottom()) / clientArea.height();
    // Below a quarter nothing could be read or hit any more; such a screen gets the quarter.
    return std::clamp(std::min(across, down), 0.25, 1.0);
}

void fitAndCentreOnScreen(QWidget& window, QSize clientArea, const std::function<void(qreal)>& applyScale)
{
    if (!window.screen())
        return;
    placeNowAndFramed(window, [clientArea, applyScale](QWidget& framed) {
        const QRect frame = framed.frameGeometry();
        const QRect client = framed.geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        applyScale(fittingScale(clientArea, margins, framed.screen()->availableGeometry()));
        centreAsItIs(framed);
    });
}

} // namespace brindova
