/*
 * Reports a fatal fault on standard error and in a modal box, then asks the event loop to end with
 * a failure status.
 */
#include "program/FatalErrorMessage.h"

#include "layout/PlayerTexts.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace brindova {

void FatalErrorMessage::report(const std::string& fault)
{
    m_happened = true;
    const std::string heading(layout::faultHeading);
    // A kiosk's administrator reads the logs, not the screen.
    std::fprintf(stderr, "brindova: %s %s\n", heading.c_str(), fault.c_str());
    std::fflush(stderr);

    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brindova"),
                    QString::fromStdString(heading + "\n\n" + fault), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // With no event loop running this call does nothing, which is why m_happened is set before the
    // box opens.
    QCoreApplication::exit(EXIT_FAILURE);
}

} // namespace brindova
