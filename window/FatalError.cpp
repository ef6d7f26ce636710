#include "window/FatalError.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdlib>

namespace brindova {

void FatalErrorMessage::report(const std::string& fault)
{
    m_happened = true;
    QMessageBox::critical(nullptr, QStringLiteral("Brindova"),
                          QStringLiteral("Игра остановлена из-за ошибки:\n\n%1").arg(QString::fromStdString(fault)));
    QCoreApplication::exit(EXIT_FAILURE);
}

} // namespace brindova
