#include "window/FatalError.h"

#include "core/ExplainedFault.h"
#include "core/InternalFault.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace brindova {

std::string describedForPlayer(const std::exception& error)
{
    if (dynamic_cast<const ExplainedFault*>(&error))
        return error.what();
    if (dynamic_cast<const InternalFault*>(&error))
        return ExplainedFault("внутренняя ошибка игры", error.what()).what();
    return ExplainedFault("непредвиденная ошибка", error.what()).what();
}

void FatalErrorMessage::report(const std::string& fault)
{
    m_happened = true;
    const std::string heading = "Игра остановлена из-за ошибки:";
    // A kiosk's administrator reads the logs, not the screen.
    std::fprintf(stderr, "brindova: %s %s\n", heading.c_str(), fault.c_str());
    std::fflush(stderr);

    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brindova"),
                    QString::fromStdString(heading + "\n\n" + fault), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    QCoreApplication::exit(EXIT_FAILURE);
}

} // namespace brindova
