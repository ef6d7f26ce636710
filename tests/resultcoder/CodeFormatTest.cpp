// The code's layout from the inside, as someone who knows it but holds no key would attack it.
#include "CheckSymbol.h"
#include "CodeLayout.h"
#include "Samples.h"
#include "Tag.h"
#include "TypedCode.h"
#include "resultcoder/Decoding.h"

#include <gtest/gtest.h>

namespace brindova::resultcoder {
namespace {

using samples::keyFilledWith;
using samples::makeCode;

Symbols symbolsOf(const std::string& code)
{
    const TypedCode typed = readTypedCode(code, 10000);
    EXPECT_EQ(typed.fault, "");
    return typed.symbols;
}

std::string codeOf(Symbols symbols)
{
    symbols.push_back(checkSymbolFor(symbols));
    return groupedLetters(symbols);
}

Unpacked unpacked(const std::string& code)
{
    Symbols symbols = symbolsOf(code);
    symbols.pop_back();
    Unpacked content = unpackCode(symbols);
    EXPECT_EQ(content.fault, LayoutFault::None);
    return content;
}

// The same text, random number, day and tag, but written byte by byte instead of as a game
// result: a code that an older layout took for the same result, signed.
TEST(CodeFormatTest, ASignedResultWrittenAgainInAnotherFormWithItsTagIsRejected)
{
    const Key key = keyFilledWith(0x31);
    const std::string code = makeCode("p: 12 20", key);
    const Unpacked original = unpacked(code);
    ASSERT_EQ(original.content.form, Form::GameResult);
    CodeContent altered = original.content;
    altered.form = Form::AnyText;
    const std::string reencoded = codeOf(codeSymbols(taggedBits(altered), original.tag));

    ASSERT_NE(reencoded, code);
    const Decoded decoded = decode(reencoded, key);
    EXPECT_EQ(decoded.status, Status::NotAuthentic) << decoded.reason;
    EXPECT_TRUE(decoded.text.empty());
}

// Anyone can compute an integrity-only tag; only the one-form rule keeps a result from having a
// second code that a collector would count as another submission.
TEST(CodeFormatTest, AnIntegrityOnlyResultWrittenInAnotherFormWithACorrectTagIsRejected)
{
    const Unpacked original = unpacked(makeCode("p: 12 20"));
    CodeContent altered = original.content;
    altered.form = Form::AnyText;
    const BitString bits = taggedBits(altered);
    const Tag tag = computeTag(publicIntegrityKey(), bits.bytes(bits.size()), bits.size());
    const Decoded decoded = decode(codeOf(codeSymbols(bits, tag)), std::nullopt);
    EXPECT_EQ(decoded.status, Status::NotAuthentic) << decoded.reason;
    EXPECT_NE(decoded.reason.find("not in the form the game writes"), std::string::npos) << decoded.reason;
}

// Every bit before the tag, the padding included, is under the tag: flip any one of them, mend
// the check symbol so that the flip is no typing mistake, and the code no longer verifies.
TEST(CodeFormatTest, TheTagCoversEveryBitOfTheCode)
{
    const Key key = keyFilledWith(0x32);
    for (const std::string text : {"p: 12 20", "x", "Счёт"}) {
        SCOPED_TRACE(text);
        const std::string code = makeCode(text, key);
        const Unpacked original = unpacked(code);
        for (std::size_t bit = 0; bit < original.taggedBitCount; ++bit) {
            BitString flipped;
            const BitString bits(symbolsOf(code));
            for (std::size_t at = 0; at < original.taggedBitCount; ++at)
                flipped.write(bits.read(at, 1) ^ (at == bit ? 1 : 0), 1);
            const Decoded decoded = decode(codeOf(codeSymbols(flipped, original.tag)), key);
            ASSERT_NE(decoded.status, Status::Valid) << "bit " << bit << " is not covered";
        }
    }
}

TEST(CodeFormatTest, AGameResultIsTwentyFiveSymbolsWithTheRandomNumberInItsOwnField)
{
    const std::string first = makeCode("p: 12 20", keyFilledWith(0x33));
    const std::string second = makeCode("p: 12 20", keyFilledWith(0x33));
    EXPECT_EQ(symbolsOf(first).size(), 25u);
    EXPECT_EQ(symbolsOf(first).size(), shortestCode() + 4) << "the empty text makes the shortest code";
    const Unpacked a = unpacked(first), b = unpacked(second);
    EXPECT_EQ(a.taggedBitCount, 69u);
    EXPECT_EQ(a.content.text, b.content.text);
    EXPECT_EQ(a.content.dayNumber, b.content.dayNumber);
    EXPECT_NE(a.content.nonce, b.content.nonce);
    EXPECT_LT(a.content.nonce, 1u << nonceBits);
}

} // namespace
} // namespace brindova::resultcoder
