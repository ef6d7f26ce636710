/*
 * Feeds decode inputs that are no code (empty, too short, too long, holding characters outside the
 * code alphabet, or well formed but inconsistent) and checks that each is called Damaged with a
 * one-line reason naming the fault. It then checks that a real code survives unusual dashes,
 * blanks, labels and line ends and decodes as that same code.
 */
#include "Samples.h"
#include "resultcoder/Decoding.h"

#include <gtest/gtest.h>

namespace brindova::resultcoder {
namespace {

// The 256 byte values in order from 0, so the first character the decoder meets is U+0000 at
// character 1.
std::string everyByte()
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

TEST(GarbageCodeTest, AnythingThatIsNoCodeIsRejectedWithAOneLineReason)
{
    const std::string code = samples::makeCode("p: 12 20");
    struct Case {
        const char* what;
        std::string typed;
        const char* reason;
    };
    // Reasons are matched as substrings and places count characters from 1. Two valid codes joined
    // count as mistyped rather than too long, and a label made of digits is not stripped like a
    // word label, so its colon is rejected at character 3.
    const Case cases[] = {
        {"empty", "", "the code is empty"},
        {"dashes only", "-- - --", "the code is empty"},
        {"a few letters", "ABC", "the code is too short"},
        {"a megabyte", std::string(1 << 20, '7'), "the code is longer than any code"},
        {"many symbols", std::string(5000, '7'), "the code is longer than any code"},
        {"cyrillic", "КОД-12345", "the code holds a character that no code uses, \"К\" (U+041A) at character 1"},
        {"every byte", everyByte(), "the code holds a character that no code uses, U+0000 at character 1"},
        {"a nul inside", code.substr(0, 5) + '\0' + code.substr(5), "U+0000 at character 6"},
        {"a U", "U" + code.substr(1), "\"U\" (U+0055) at character 1"},
        {"a byte that is not UTF-8", code.substr(0, 7) + "\xFF" + code.substr(7), "the byte 0xFF, which is not UTF-8, at character 8"},
        // Places count characters, not bytes: the em dashes before it are three bytes each.
        {"after em dashes", "ABCDE—FGHJK—MNPQR—Ж", "\"Ж\" (U+0416) at character 19"},
        {"a label of digits", "12: " + code, "\":\" (U+003A) at character 3"},
        {"all zeros", std::string(25, '0'), "the code is damaged or mistyped"},
        {"one code twice", code + code, "the code is damaged or mistyped"},
        {"a newer version", "ZZZZZ-ZZZZZ-ZZZZZ-ZZZZZ-ZZZZW", "another version of the coder"},
        {"a code of the first version", "823C0-R19A8-71VRV-APDTS", "the code is too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = decode(c.typed, samples::keyFilledWith(1));
        // A key is given, yet every case must stop at Damaged, before any tag check could call it
        // NotAuthentic.
        EXPECT_EQ(decoded.status, Status::Damaged);
        EXPECT_NE(decoded.reason.find(c.reason), std::string::npos) << decoded.reason;
        EXPECT_EQ(decoded.reason.find('\n'), std::string::npos);
        EXPECT_TRUE(decoded.text.empty());
    }
}

// Word processors and messengers turn a typed "-" into a dash of their own; a pasted code keeps
// its label. Neither may cost the collector the code.
TEST(GarbageCodeTest, DashesOfEveryKindBlanksAndALabelAreReadAsTheCodeAroundThem)
{
    const Key key = samples::keyFilledWith(3);
    const std::string code = samples::makeCode("p: 12 20", key);
    // Each dash is replaced by the given string, which may be several bytes or several characters
    // long.
    const auto withDashes = [&](const std::string& dash) {
        std::string typed;
        for (char c : code)
            typed += c == '-' ? dash : std::string(1, c);
        return typed;
    };
    // Unicode hyphens, minus signs, a no-break space, a zero-width space and a line separator in
    // place of dashes, plus a trailing paragraph separator, labels in two languages with and
    // without a space, and a byte-order mark with CRLF.
    const std::string typings[] = {
        withDashes("\u2010"), withDashes("\u2011"), withDashes("\u2012"), withDashes("\u2013"), withDashes("\u2014"),
        withDashes("\u2015"), withDashes("\u2212"), withDashes("\uFE63"), withDashes("\uFF0D"), withDashes("\u00A0"),
        withDashes(" \u2013 "), withDashes("\u200B"), withDashes("\u2028"), code + "\u2029",
        "Код: " + code, "Code:" + code, "Результат игры : " + code, "\uFEFF" + code + "\r\n",
    };
    for (const std::string& typed : typings) {
        SCOPED_TRACE(typed);
        const Decoded decoded = decode(typed, key);
        EXPECT_EQ(decoded.status, Status::Valid) << decoded.reason;
        EXPECT_EQ(decoded.text, "p: 12 20");
        // decoded.code is the canonical form, so every typing maps back to the string makeCode
        // returned.
        EXPECT_EQ(decoded.code, code) << "every typing of a code is the one code";
    }
}

} // namespace
} // namespace brindova::resultcoder
