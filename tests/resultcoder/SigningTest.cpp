/*
 * Checks decode against codes from makeCode, made with or without a key. A code checked with any
 * key other than its own is NotAuthentic, with a fixed reason and no text. An unsigned code
 * decodes as IntegrityOnly whether or not a key is given. A signed code with no key is
 * Unverifiable, and its text is withheld.
 */
#include "Samples.h"
#include "resultcoder/Decoding.h"

#include <gtest/gtest.h>

namespace brindova::resultcoder {
namespace {

using samples::keyFilledWith;
using samples::makeCode;

TEST(SigningTest, CodesMadeWithAnotherKeyAreRejectedAsNotAuthentic)
{
    const Key receiverKey = keyFilledWith(0x01);
    // Each of these keys differs from the receiver's in every byte, and each is tried against four
    // texts, so the rejection does not hang on one pairing.
    const Key otherKeys[] = {keyFilledWith(0x02), keyFilledWith(0x00), keyFilledWith(0xFF)};
    for (const Key& other : otherKeys) {
        for (const std::string text : {"p: 12 20", "p: 0 1", "p: 999 999", "any other text"}) {
            SCOPED_TRACE(text);
            const Decoded decoded = decode(makeCode(text, other), receiverKey);
            EXPECT_EQ(decoded.status, Status::NotAuthentic);
            EXPECT_EQ(decoded.reason, "the code was not made with this key, or it was altered");
            EXPECT_TRUE(decoded.text.empty()) << "a rejected code must not hand out its claimed text";
        }
    }
}

// The key differs from the other in one bit only: the tag must still tell them apart.
TEST(SigningTest, AKeyOneBitAwayDoesNotVerify)
{
    std::array<unsigned char, Key::size> bytes{};
    bytes.fill(0x33);
    const Key key(bytes);
    // This flips the lowest bit of the last byte, 0x33 to 0x32, so the two keys share every bit
    // but one.
    bytes[Key::size - 1] ^= 0x01;
    const Key neighbour(bytes);
    // The first expectation shows the code is good under its own key, so the rejection in the
    // second comes from the key alone.
    EXPECT_EQ(decode(makeCode("p: 12 20", key), key).status, Status::Valid);
    EXPECT_EQ(decode(makeCode("p: 12 20", key), neighbour).status, Status::NotAuthentic);
}

TEST(SigningTest, CodesMadeWithoutAKeyDecodeAsIntegrityOnlyWithOrWithoutAKey)
{
    const std::string code = makeCode("p: 12 20");
    // An empty optional and a present key both go through the same checks, and the unsigned code
    // must decode alike under either.
    for (const std::optional<Key>& key : {std::optional<Key>{}, std::optional<Key>{keyFilledWith(0x01)}}) {
        const Decoded decoded = decode(code, key);
        EXPECT_EQ(decoded.status, Status::Valid) << decoded.reason;
        EXPECT_EQ(decoded.kind, Kind::IntegrityOnly);
        EXPECT_EQ(decoded.text, "p: 12 20");
    }
}

TEST(SigningTest, ASignedCodeCannotBeVouchedForWithoutTheKey)
{
    // Without a key the status says the code cannot be checked, yet kind still tells that it was
    // signed.
    const Decoded decoded = decode(makeCode("p: 12 20", keyFilledWith(0x01)), std::nullopt);
    EXPECT_EQ(decoded.status, Status::Unverifiable);
    EXPECT_EQ(decoded.kind, Kind::Signed);
    EXPECT_TRUE(decoded.text.empty());
}

} // namespace
} // namespace brindova::resultcoder
