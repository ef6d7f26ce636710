// The numbers the game writes and reads in text (the times of day in a trace and a script) and the
// bit casts, in the forms core/Portable.h gives the WebAssembly build: the same as C++20's own.
#include "core/Portable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace brindova {
namespace {

TEST(PortableNumbersTest, ShortestFixedWritesTheKnownTexts)
{
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> doubles = {
        {0.0, "0"}, {-0.0, "-0"}, {1.0, "1"}, {0.5, "0.5"}, {0.1, "0.1"}, {86399.999, "86399.999"},
        {36000.5, "36000.5"}, {1e-7, "0.0000001"}, {123456789012.0, "123456789012"}, {-2.25, "-2.25"},
        {1e22, "10000000000000000000000"}, {0.30000000000000004, "0.30000000000000004"},
    };
    for (const Case& test : doubles) {
        EXPECT_EQ(portable::shortestFixed(test.value), test.text);
        EXPECT_EQ(shortestFixed(test.value), test.text);
    }
    // A float is written with the fewest digits that read back as that float, not as its double;
    // a large whole number is written exactly, not as its shortest digits padded with zeros.
    EXPECT_EQ(portable::shortestFixed(0.1f), "0.1");
    EXPECT_EQ(portable::shortestFixed(86399.99f), "86399.99");
    EXPECT_EQ(portable::shortestFixed(123456792.0f), "123456792");
    EXPECT_EQ(shortestFixed(123456792.0f), "123456792");
    EXPECT_EQ(portable::shortestFixed(-4482702720347123744768.0), "-4482702720347123744768");
}

TEST(PortableNumbersTest, ReadFixedTakesOnlyAWholeNumberInFixedNotation)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {"0", 0.0}, {"36000.5", 36000.5}, {"-0", -0.0}, {"5.", 5.0}, {".5", 0.5}, {"007", 7.0},
        {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"+1", std::nullopt},
        {"1e3", std::nullopt}, {"0x10", std::nullopt}, {"1.2.3", std::nullopt}, {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"--1", std::nullopt},
        {std::string(400, '9'), std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(portable::readFixed(test.text), test.value) << '"' << test.text << '"';
        EXPECT_EQ(readFixed(test.text), test.value) << '"' << test.text << '"';
    }
}

#if !BRINDOVA_PORTABLE_NUMBERS
// Where the standard library has them, the portable forms must agree with it on every number.
TEST(PortableNumbersTest, AgreeWithTheStandardLibraryOnRandomNumbers)
{
    std::mt19937_64 engine(2026);
    std::uniform_real_distribution<double> timeOfDay(0, 86400);
    std::uniform_int_distribution<std::uint64_t> anyBits;
    for (int i = 0; i < 4000; ++i) {
        const double seconds = timeOfDay(engine);
        const float secondsAsFloat = static_cast<float>(seconds);
        const double rounded = static_cast<double>(static_cast<std::int64_t>(seconds * 1000)) / 1000;
        double anyDouble = std::bit_cast<double>(anyBits(engine));
        if (!std::isfinite(anyDouble) || std::abs(anyDouble) > 1e25 || std::abs(anyDouble) < 1e-9)
            anyDouble = seconds;
        for (double value : {seconds, rounded, anyDouble}) {
            const std::string text = shortestFixed(value);
            ASSERT_EQ(portable::shortestFixed(value), text);
            ASSERT_EQ(portable::readFixed(text), readFixed(text)) << text;
        }
        ASSERT_EQ(portable::shortestFixed(secondsAsFloat), shortestFixed(secondsAsFloat));
        ASSERT_EQ(portable::bitCast<std::uint32_t>(secondsAsFloat), std::bit_cast<std::uint32_t>(secondsAsFloat));
    }
}
#endif

} // namespace
} // namespace brindova
