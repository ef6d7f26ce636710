/*
 * Checks that the game's own ResultCoder interface, reached through ResultCoderFactoryOf<Coder>,
 * makes codes that decode, and that an unreadable key file reaches the game as an exception naming
 * the file. Both tests change the key-file environment variable, so it is cleared before the first
 * and again after the second.
 */
#include "core/ResultCoder.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Decoding.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brindova::resultcoder {
namespace {

// The game reaches the coder only through its own interface and the adapter it ships.
TEST(GameAdapterTest, TheGameMakesADecodableCodeThroughItsOwnInterface)
{
    ::unsetenv(keyFileVariable);
    ResultCoderFactoryOf<Coder> factory;
    std::unique_ptr<brindova::ResultCoder> coder = factory.create();

    const std::string text = "p: 12 20";
    const std::string code = coder->MakeCode(text);

    EXPECT_LE(code.size(), 32u);
    const Decoded decoded = decode(code, std::nullopt);
    EXPECT_EQ(decoded.status, Status::Valid) << decoded.reason;
    EXPECT_EQ(decoded.text, text);
    // With the variable unset the code is integrity-only and decodes with no key.
    EXPECT_EQ(decoded.kind, Kind::IntegrityOnly);
}

TEST(GameAdapterTest, ABrokenKeySettingReachesTheGameAsAnErrorNamingTheFault)
{
    ::setenv(keyFileVariable, "/nonexistent/brindova.key", 1);
    // create succeeds even with a bad path; the fault appears only when MakeCode runs.
    const std::unique_ptr<brindova::ResultCoder> coder = ResultCoderFactoryOf<Coder>().create();
    try {
        coder->MakeCode("p: 0 1");
        // ADD_FAILURE, not FAIL, so that the test goes on to clear the variable.
        ADD_FAILURE() << "a code was made";
    } catch (const std::exception& fault) {
        EXPECT_NE(std::string(fault.what()).find("cannot read the key file /nonexistent/brindova.key"),
                  std::string::npos)
            << fault.what();
    }
    ::unsetenv(keyFileVariable);
}

} // namespace
} // namespace brindova::resultcoder
