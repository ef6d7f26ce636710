#include "program/ProcessEnd.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The application is made only when the tests run, not when CTest lists them.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    QtApplicationEnvironment(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}
    void SetUp() override { m_application = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_application.reset(); }

private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_application;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment(argc, argv));
    // The players' tests make Qt's audio outputs, whose teardown at exit can abort the run.
    brindova::endProcess(RUN_ALL_TESTS());
}
