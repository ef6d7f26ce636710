// The result coder's platform seam, in the native build (OpenSSL) and in WebAssembly (the page's
// JavaScript): the HMAC-SHA-256 test cases of RFC 4231, the random bytes, wiping and comparing.
#include "Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace brindova::resultcoder {
namespace {

std::vector<unsigned char> bytesOf(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<unsigned char> textBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string hexOf(const platform::Sha256Digest& digest, std::size_t length)
{
    std::string hex;
    char pair[3];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

struct Rfc4231Case {
    const char* name;
    std::vector<unsigned char> key;
    std::vector<unsigned char> data;
    std::string expected; // HMAC-SHA-256, possibly cut short (test case 5)
};

TEST(PlatformSeamTest, HmacSha256MatchesTheTestCasesOfRfc4231)
{
    const std::vector<Rfc4231Case> cases = {
        {"1", std::vector<unsigned char>(20, 0x0b), textBytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", textBytes("Jefe"), textBytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", std::vector<unsigned char>(20, 0xaa), std::vector<unsigned char>(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"4", bytesOf("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<unsigned char>(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"5", std::vector<unsigned char>(20, 0x0c), textBytes("Test With Truncation"),
         "a3b6167473100ee06e0c796c2955552b"},
        {"6", std::vector<unsigned char>(131, 0xaa), textBytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7", std::vector<unsigned char>(131, 0xaa),
         textBytes("This is a test using a larger than block-size key and a larger than block-size data. The key "
                   "needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Rfc4231Case& test : cases) {
        const platform::Sha256Digest digest = platform::hmacSha256(test.key, test.data);
        EXPECT_EQ(hexOf(digest, test.expected.size() / 2), test.expected) << "RFC 4231 test case " << test.name;
    }
    // One key after another of the same length, and the same key again after it: a platform that
    // keeps the hash keyed for the next message must tell the keys apart by every byte.
    for (const std::size_t index : {0U, 4U, 0U, 2U, 4U, 5U, 6U, 5U}) {
        const Rfc4231Case& test = cases.at(index);
        EXPECT_EQ(hexOf(platform::hmacSha256(test.key, test.data), test.expected.size() / 2), test.expected)
            << "RFC 4231 test case " << test.name << " in turn";
    }
    // An empty key and an empty message are hashed too, not refused.
    EXPECT_EQ(hexOf(platform::hmacSha256({}, {}), 32),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(PlatformSeamTest, RandomBytesFillTheWholeRangeAndDifferEachTime)
{
    // 64 bytes of zeros from a working generator: a chance of 2^-512. Sixteen draws of 8 bytes
    // that repeat: a chance below 2^-56.
    std::vector<unsigned char> bytes(64, 0);
    platform::randomBytes(bytes);
    EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; }));
    EXPECT_NE(bytes.back() | bytes[bytes.size() - 2] | bytes[bytes.size() - 3] | bytes[bytes.size() - 4], 0)
        << "the end of the range was left unfilled";
    std::set<std::vector<unsigned char>> draws;
    for (int i = 0; i < 16; ++i) {
        std::vector<unsigned char> draw(8);
        platform::randomBytes(draw);
        draws.insert(draw);
    }
    EXPECT_EQ(draws.size(), 16u);
    std::vector<unsigned char> nothing;
    platform::randomBytes(nothing);
}

TEST(PlatformSeamTest, WipeZeroesEveryByteAndNothingAround)
{
    std::vector<unsigned char> bytes = {1, 2, 3, 4, 5, 6};
    platform::wipe(std::span<unsigned char>(bytes).subspan(1, 4));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 0, 0, 0, 0, 6}));
}

TEST(PlatformSeamTest, SameBytesTellsEqualFromDifferentAtEveryPlace)
{
    const std::vector<unsigned char> first = {9, 8, 7, 6, 5, 4, 3, 2};
    EXPECT_TRUE(platform::sameBytes(first, first));
    EXPECT_TRUE(platform::sameBytes({}, {}));
    for (std::size_t place = 0; place < first.size(); ++place) {
        std::vector<unsigned char> other = first;
        other[place] ^= 0x80;
        EXPECT_FALSE(platform::sameBytes(first, other)) << "a difference at byte " << place;
    }
    EXPECT_FALSE(platform::sameBytes(first, std::span<const unsigned char>(first).first(7)));
}

} // namespace
} // namespace brindova::resultcoder
