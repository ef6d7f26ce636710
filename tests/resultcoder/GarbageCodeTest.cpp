#include "Samples.h"
#include "resultcoder/Decoding.h"

#include <gtest/gtest.h>

namespace brindova::resultcoder {
namespace {

std::string everyByte()
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

TEST(GarbageCode, AnythingThatIsNoCodeIsRejectedWithAOneLineReason)
{
    const std::string code = samples::makeCode("p: 12 20");
    struct Case {
        const char* what;
        std::string typed;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "the code is empty"},
        {"dashes only", "-- - --", "the code is empty"},
        {"a few letters", "ABC", "the code is too short"},
        {"a megabyte", std::string(1 << 20, '7'), "the code is longer than any code"},
        {"many symbols", std::string(5000, '7'), "the code is longer than any code"},
        {"cyrillic", "КОД-12345", "the code holds a character that no code uses (character 1)"},
        {"every byte", everyByte(), "the code holds a character that no code uses (character 1)"},
        {"a nul inside", code.substr(0, 5) + '\0' + code.substr(5), "(character 6)"},
        {"a U", "U" + code.substr(1), "(character 1)"},
        {"all zeros", std::string(20, '0'), "the code is damaged or mistyped"},
        {"one code twice", code + code, "the code is damaged or mistyped"},
        {"a newer version", "ZZZZZ-ZZZZZ-ZZZZZ-ZZZZT", "another version of the coder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = decode(c.typed, samples::keyFilledWith(1));
        EXPECT_EQ(decoded.status, Status::Damaged);
        EXPECT_NE(decoded.reason.find(c.reason), std::string::npos) << decoded.reason;
        EXPECT_EQ(decoded.reason.find('\n'), std::string::npos);
        EXPECT_TRUE(decoded.text.empty());
    }
}

} // namespace
} // namespace brindova::resultcoder
