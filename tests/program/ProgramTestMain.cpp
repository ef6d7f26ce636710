#include "program/ProgramStart.h"

#include <QApplication>

#include <gtest/gtest.h>

// The program's tests run on the application the program opens for itself; without a platform
// named, offscreen.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto application = brindova::openApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
