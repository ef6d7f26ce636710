#include "window/FatalError.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdlib>

namespace brindova {

void FatalErrorMessage::report(const std::string& fault)
{
    m_happened = true;
    QMessageBox::critical(nullptr, QStringLiteral("Brindova"),
                          QStringLiteral("The game has stopped because of an error:\n\n%1").arg(QString::fromStdString(fault)));
    QCoreApplication::exit(EXIT_FAILURE);
}

} // namespace brindova
