/*
 * Checks that codes made by Coder decode back to the same text, kind, date and code string, across
 * the range of what a code can carry: a grid of game results, three-digit results, arbitrary byte
 * texts up to Coder::largestText, one byte over that limit, repeated results, sloppy retyping and
 * play days at the ends of the date span. Each test makes codes through Coder or samples::makeCode
 * and reads them only through decode, so it depends on the two agreeing, not on the layout between
 * them.
 */
#include "Samples.h"
#include "resultcoder/Decoding.h"
#include "resultcoder/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace brindova::resultcoder {
namespace {

using namespace std::chrono;
using samples::keyFilledWith;
using samples::makeCode;
using samples::playDay;

// The allowed set is the digits and letters without I, L, O and U, plus the dash; all_of also
// returns true for an empty code.
bool usesReadableLettersOnly(std::string_view code)
{
    constexpr std::string_view allowed = "0123456789ABCDEFGHJKMNPQRSTVWXYZ-";
    return std::all_of(code.begin(), code.end(), [&](char c) { return allowed.find(c) != allowed.npos; });
}

// The result box holds 32 characters; every game result must fit it, dashes and all: five groups
// of five, short enough to read out.
TEST(CodeRoundTripTest, EveryGameResultComesBackExactlyFromACodeThatFitsTheResultBox)
{
    const Key key = keyFilledWith(0x42);
    Coder coder(key, playDay);
    // 201 scores times 200 rounds gives 40,200 codes, all written as "p: score round" so that each
    // decodes as a game result; ASSERT stops at the first failure instead of repeating it
    // thousands of times.
    for (int score = 0; score <= 200; ++score) {
        for (int round = 1; round <= 200; ++round) {
            const std::string text = "p: " + std::to_string(score) + ' ' + std::to_string(round);
            const std::string code = coder.MakeCode(text);
            const Decoded decoded = decode(code, key);
            // 29 is 25 symbols plus four dashes between five groups of five, three short of the
            // 32-character box.
            ASSERT_EQ(code.size(), 29u) << text;
            ASSERT_TRUE(usesReadableLettersOnly(code)) << code;
            ASSERT_EQ(decoded.status, Status::Valid) << text << ": " << decoded.reason;
            ASSERT_EQ(decoded.text, text);
            ASSERT_EQ(decoded.result, (GameResult{score, round}));
            ASSERT_EQ(decoded.kind, Kind::Signed);
            // The date comes back as the day handed to the Coder, playDay here.
            ASSERT_EQ(decoded.date, year_month_day{playDay});
            ASSERT_EQ(decoded.code, code);
        }
    }
}

TEST(CodeRoundTripTest, ThreeDigitResultsStillFitTheResultBox)
{
    for (const std::string text : {"p: 999 999", "p: 0 0", "p: 100 999"}) {
        const std::string code = makeCode(text);
        // Three-digit fields may make the code longer than 29, so only the box size of 32 is
        // required.
        EXPECT_LE(code.size(), 32u) << text;
        EXPECT_EQ(decode(code, std::nullopt).text, text);
    }
}

TEST(CodeRoundTripTest, AnyOtherTextComesBackByteForByte)
{
    // Each text differs from the game's own form in one detail, so none decodes as a game result.
    // The NUL text is built with an explicit length of 11 so that the NUL and the 0xFF byte are
    // kept, and the last text is exactly Coder::largestText long.
    const std::string texts[] = {
        "",
        "p: 05 7",    // a leading zero is not how the game writes a number
        "p: 1000 1",  // four digits
        "p: -1 3",
        "p: 1 2 ",
        "P: 1 2",
        "Счёт: 12, раунд 20 🎉",
        std::string("nul\0inside\xff", 11),
        std::string(Coder::largestText, 'q'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const Decoded decoded = decode(makeCode(text, keyFilledWith(7)), keyFilledWith(7));
        EXPECT_EQ(decoded.status, Status::Valid) << decoded.reason;
        EXPECT_EQ(decoded.text, text);
        EXPECT_FALSE(decoded.result.has_value());
    }
}

TEST(CodeRoundTripTest, ATextTooLongForACodeIsRefusedWithItsLength)
{
    Coder coder(std::nullopt, playDay);
    try {
        // The expected message names 1025 bytes, the length of this text, so the limit it checks
        // is largestText plus one.
        coder.MakeCode(std::string(Coder::largestText + 1, 'q'));
        FAIL() << "a code was made";
    } catch (const Error& fault) {
        EXPECT_NE(std::string_view(fault.what()).find("1025 bytes"), std::string_view::npos) << fault.what();
    }
}

// A repeated code must mean a repeated submission, never two games that happened to end alike.
TEST(CodeRoundTripTest, TheSameResultOnTheSameDayGivesADifferentCodeEveryTime)
{
    const Key key = keyFilledWith(0x42);
    Coder coder(key, playDay);
    // 50 codes share a 30-bit random number with a chance of 50 * 49 / 2 / 2^30, about one in a million.
    std::set<std::string> codes;
    for (int game = 0; game < 50; ++game) {
        const std::string code = coder.MakeCode("p: 12 20");
        EXPECT_EQ(decode(code, key).text, "p: 12 20");
        codes.insert(code);
    }
    // A set of 50 means no two of the 50 codes were equal.
    EXPECT_EQ(codes.size(), 50u);
    // makeCode without a key makes integrity-only codes; they must vary as well.
    EXPECT_NE(makeCode("p: 12 20"), makeCode("p: 12 20")) << "integrity-only codes differ too";
    EXPECT_NE(makeCode("any text"), makeCode("any text")) << "and codes of other texts";
}

TEST(CodeRoundTripTest, CodeIsReadInAnyCaseWithoutDashesAndWithLookAlikeLetters)
{
    // A code with both a 0 and a 1 in it, so that O, I and L have something to stand for.
    std::string code;
    // Each makeCode call draws a fresh random number, so the loop keeps trying new scores until a
    // code happens to contain both a 0 and a 1.
    for (int score = 0; code.find('0') == code.npos || code.find('1') == code.npos; ++score)
        code = makeCode("p: " + std::to_string(score) + " 5");
    const std::string text = decode(code, std::nullopt).text;

    std::string retyped;
    for (char c : code) {
        if (c == '-')
            continue;
        retyped += c == '0' ? 'o' : c == '1' ? (retyped.size() % 2 ? 'I' : 'l') : static_cast<char>(std::tolower(c));
    }
    // Three typings: the lowercase look-alike form, the original padded with spaces, and the
    // look-alike form with a spaced dash after its third letter.
    for (const std::string& typed : {retyped, " " + code + " ", retyped.substr(0, 3) + " - " + retyped.substr(3)}) {
        const Decoded decoded = decode(typed, std::nullopt);
        EXPECT_EQ(decoded.status, Status::Valid) << typed << ": " << decoded.reason;
        EXPECT_EQ(decoded.text, text) << typed;
    }
}

TEST(CodeRoundTripTest, DateOfPlayComesBackWhileTheClockIsWithinItsSpan)
{
    struct Case {
        sys_days day;
        std::optional<year_month_day> date;
    };
    // By these cases the date span runs from 2024-01-01 to 2113-09-17 inclusive; a day just
    // outside it, or the epoch, still gives a valid code but no date.
    const Case cases[] = {
        {year{2024} / January / 1, year{2024} / January / 1},
        {year{2025} / March / 14, year{2025} / March / 14},
        {year{2113} / September / 17, year{2113} / September / 17},
        {year{2023} / December / 31, std::nullopt},
        {year{2113} / September / 18, std::nullopt},
        {year{1970} / January / 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.time_since_epoch().count());
        const Decoded decoded = decode(makeCode("p: 3 4", std::nullopt, c.day), std::nullopt);
        EXPECT_EQ(decoded.status, Status::Valid);
        EXPECT_EQ(decoded.date, c.date);
    }
}

} // namespace
} // namespace brindova::resultcoder
