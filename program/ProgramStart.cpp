#include "program/ProgramStart.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace brindova {

namespace {

// Qt's messages while the QApplication is made: held back, since all of them would follow the
// one line that says what went wrong; the first, which names the fault, goes into that line.
QStringList heldMessages;
const char* invokedAs = "brindova";

std::string noScreenLine(const QString& qtDetail)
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
    if (!qtDetail.isEmpty())
        missing += " (Qt: " + qtDetail.simplified().toStdString() + ")";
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
    std::fputs(noScreenLine(heldMessages.isEmpty() ? message : heldMessages.front()).c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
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

} // namespace brindova
