/*
 * Tests the batch decoder of result codes. Each test builds a BatchDecoder over a fixed key, with
 * a callback that records every row it reports, then feeds it lines or command-line words and
 * compares the recorded rows, verdicts and counts with what a collector should see. The rows show
 * three things: duplicates point back to the first row that held the same code however it was
 * typed, text around codes is passed over while near-codes come back damaged, and an over-long
 * line is refused whole. The last tests cover when unsigned codes count and how a key file's text
 * is read.
 */
#include "Samples.h"
#include "resultcoder/Batch.h"
#include "resultcoder/Error.h"
#include "resultcoder/Key.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brindova::resultcoder {
namespace {

using samples::keyFilledWith;
using samples::makeCode;

// The rows a batch gave, in order, reduced to what a collector looks at.
struct Row {
    // The line passed to addLine, or for addWords the word's position counting from 1.
    std::size_t line;
    std::string given;
    std::string verdict;
    // Names the earlier row that held the same code; in the word test it is 1 although that row's
    // line is 2, so it counts rows, not lines.
    std::optional<std::size_t> duplicateOf;
    bool operator==(const Row&) const = default;
};

// Lets gtest print a mismatched row readably, with "-" when the row repeats no earlier code.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.line << " [" << row.given << "] " << row.verdict << " dup "
               << (row.duplicateOf ? std::to_string(*row.duplicateOf) : "-");
}

class BatchDecodingTest : public ::testing::Test {
protected:
    // Every row the decoder reports goes into m_rows with its verdict turned into its name, so
    // tests compare plain strings. With acceptUnsigned false an unsigned code comes back
    // "unsigned-refused"; with true it comes back "unsigned".
    BatchDecoder batch(bool acceptUnsigned = false)
    {
        return BatchDecoder(m_key, acceptUnsigned, [this](const BatchRow& row) {
            m_rows.push_back({row.line, row.given, verdictName(row.verdict), row.duplicateOf});
        });
    }

    // Codes made with this same key are the ones the decoder calls "signed"; makeCode without a
    // key gives unsigned codes.
    const Key m_key = keyFilledWith(0x44);
    std::vector<Row> m_rows;
};

TEST_F(BatchDecodingTest, ACodeSeenBeforeIsFlaggedWithTheRowThatHadItFirstHoweverItWasTyped)
{
    // Two codes of one result still differ, since row 2 is not a duplicate of row 1.
    const std::string a = makeCode("p: 5 9", m_key), b = makeCode("p: 5 9", m_key);
    std::string lowerWithoutDashes;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char c : a)
        if (c != '-')
            lowerWithoutDashes += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    BatchDecoder decoder = batch();
    decoder.addLine(a, 1);
    decoder.addLine(b, 2);
    decoder.addLine(lowerWithoutDashes, 3);
    decoder.addLine(a + " " + b, 4);
    const std::vector<Row> expected = {
        {1, a, "signed", std::nullopt},
        {2, b, "signed", std::nullopt},
        {3, lowerWithoutDashes, "signed", 1},
        {4, a, "signed", 1},
        {4, b, "signed", 2},
    };
    EXPECT_EQ(m_rows, expected);
    EXPECT_EQ(decoder.duplicates(), 3u);
    EXPECT_EQ(decoder.count(Verdict::Signed), 5u);
    EXPECT_FALSE(decoder.allValidAndUnique());
}

TEST_F(BatchDecodingTest, TextAroundTheCodesIsPassedOverAndWhatLooksLikeACodeIsReported)
{
    const std::string good = makeCode("p: 3 4", m_key);
    std::string groups = good;
    for (char& c : groups)
        if (c == '-')
            c = ' ';
    std::string cutShort = good.substr(0, 23);
    struct Case {
        const char* what;
        std::string line;
        std::vector<Row> rows;
    };
    // A line that holds nothing like a code gives no row at all, while one that holds a code gives
    // exactly one row for it.
    const Case cases[] = {
        {"blank", "   \t ", {}},
        {"words", "I played the game and here is my score", {}},
        {"a date and a time", "2026-12-13 14:05, class 5B", {}},
        {"a phone number", "+7 912 345-67-89", {}},
        {"a label and a remark", "Код: " + good + " — спасибо!", {{1, good, "signed", std::nullopt}}},
        {"a date before it", "2026-12-13 " + good, {{1, good, "signed", std::nullopt}}},
        {"in quotes", "«" + good + "»", {{1, good, "signed", std::nullopt}}},
        {"read out in groups", "it is " + groups + " ok", {{1, groups, "signed", std::nullopt}}},
        {"cut short", "Маша: " + cutShort, {{1, cutShort, "damaged", std::nullopt}}},
        {"unsigned", makeCode("p: 3 4"), {{1, "", "unsigned-refused", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_rows.clear();
        BatchDecoder decoder = batch();
        decoder.addLine(c.line, 1);
        std::vector<Row> expected = c.rows;
        // An empty given in the table stands for the whole line, which for the unsigned case is
        // the freshly made code itself.
        if (!expected.empty() && expected.front().given.empty())
            expected.front().given = c.line;
        EXPECT_EQ(m_rows, expected);
    }
}

// A player retyping a code on a Russian keyboard gives a Cyrillic letter in place of a Latin one;
// the line must not pass for text. See issue 21.
TEST_F(BatchDecodingTest, ACodeWithALookAlikeCharacterGetsADamagedRowNamingItWhereverItStands)
{
    const std::string good = makeCode("p: 3 4", m_key);
    // The offsets below are 0-based bytes of this all-ASCII code, and the reason reports them
    // 1-based: with(13, ...) is "character 14".
    ASSERT_EQ(good.size(), 29u);
    const auto with = [&](std::size_t at, const std::string& character) {
        return good.substr(0, at) + character + good.substr(at + 1);
    };
    std::string groups = good;
    std::replace(groups.begin(), groups.end(), '-', ' ');
    struct Case {
        const char* what;
        std::string line;
        std::string given;
        std::string reason;
    };
    const Case cases[] = {
        {"a Cyrillic capital in the third group", "Аня: " + with(13, "Е") + " спасибо", with(13, "Е"), "\"Е\" (U+0415) at character 14"},
        {"a Cyrillic small o first", with(0, "о"), with(0, "о"), "\"о\" (U+043E) at character 1"},
        {"a Greek capital last", with(28, "Κ"), with(28, "Κ"), "\"Κ\" (U+039A) at character 29"},
        {"a Greek omicron after a dash", with(6, "ο"), with(6, "ο"), "\"ο\" (U+03BF) at character 7"},
        {"a fullwidth letter before a dash", with(4, "Ｇ"), with(4, "Ｇ"), "\"Ｇ\" (U+FF27) at character 5"},
        {"a fullwidth digit", "«" + with(20, "７") + "»", with(20, "７"), "\"７\" (U+FF17) at character 21"},
        {"in groups read out", "Код: " + groups.substr(0, 13) + "Е" + groups.substr(14), groups.substr(0, 13) + "Е" + groups.substr(14),
         "\"Е\" (U+0415) at character 14"},
        {"a whole group in look-alikes", good.substr(0, 12) + "АВСЕК" + good.substr(17), good.substr(0, 12) + "АВСЕК" + good.substr(17),
         "\"А\" (U+0410) at character 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BatchRow> rows;
        // The whole BatchRow is kept here because Row drops decoded.reason.
        BatchDecoder decoder(m_key, false, [&](const BatchRow& row) { rows.push_back(row); });
        decoder.addLine(c.line, 7);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].line, 7u);
        EXPECT_EQ(rows[0].given, c.given);
        EXPECT_EQ(rows[0].verdict, Verdict::Damaged);
        // Only the first foreign character is named: in the group of five look-alikes, the reason
        // points at the first one, character 13.
        EXPECT_EQ(rows[0].decoded.reason, "the code holds a character that no code uses, " + c.reason);
    }
}

// Words of another alphabet around a code are still text, and so is a short mix of them with
// code characters, such as a class name.
TEST_F(BatchDecodingTest, WordsOfAnotherAlphabetAroundACodeAreText)
{
    // None of these lines should give a row for its words, digits or class name, only for a code
    // standing among them.
    const std::string good = makeCode("p: 3 4", m_key);
    const std::string lines[] = {
        "Результаты 5Б класса, 13-го декабря 2026",
        "Маша—" + good + "—спасибо—большое",
        "Вера — " + good + " — Ок",
        "Café Müller 12345 Straße 678",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        m_rows.clear();
        BatchDecoder decoder = batch();
        decoder.addLine(line, 1);
        std::vector<Row> expected;
        if (line.find(good) != std::string::npos)
            expected.push_back({1, good, "signed", std::nullopt});
        EXPECT_EQ(m_rows, expected);
    }
}

// A line of short words once took fifty times its size in memory; past the limit, a line is not
// looked into at all. See issue 21.
TEST_F(BatchDecodingTest, ALineLongerThanTheLimitGetsOneRowSayingSo)
{
    const std::string good = makeCode("p: 3 4", m_key);
    std::string words;
    while (words.size() < longestLine)
        words += "слово ";
    // The line is built to exactly longestLine bytes, with the code as its last word, so a line at
    // the limit is shown to be read like any other.
    const std::string lineAtTheLimit = words.substr(0, longestLine - good.size() - 1) + " " + good;
    ASSERT_EQ(lineAtTheLimit.size(), longestLine);
    std::vector<BatchRow> rows;
    BatchDecoder decoder(m_key, false, [&](const BatchRow& row) { rows.push_back(row); });
    decoder.addLine(lineAtTheLimit, 1);
    ASSERT_EQ(rows.size(), 1u) << "a line at the limit is read as any other";
    const std::size_t rowsOfALineAtTheLimit = rows.size();
    decoder.addLine(lineAtTheLimit + " " + good, 2);
    decoder.addLine(good, 3);
    ASSERT_EQ(rows.size(), rowsOfALineAtTheLimit + 2);
    const BatchRow& refused = rows[rowsOfALineAtTheLimit];
    EXPECT_EQ(refused.line, 2u);
    EXPECT_EQ(refused.given, "");
    EXPECT_EQ(refused.verdict, Verdict::Damaged);
    EXPECT_EQ(refused.decoded.reason, "the line is longer than 1048576 bytes, the most a line may hold, and was passed over");
    EXPECT_EQ(rows.back().line, 3u);
    EXPECT_EQ(rows.back().verdict, Verdict::Signed);
}

TEST_F(BatchDecodingTest, CommandLineWordsAreCodesOrGroupsOfOneAndEveryOtherWordIsReported)
{
    const std::string good = makeCode("p: 3 4", m_key);
    BatchDecoder decoder = batch(true);
    decoder.addWords({"Код:", good.substr(0, 11), good.substr(12), "hello", "ВОСЕМЬ", good, makeCode("p: 1 1")});
    // The unsigned code is made afresh inside the call, so its expected given is taken from the
    // recorded row. If the row count is wrong, it falls back to "" so that the comparison fails.
    const std::vector<Row> expected = {
        {2, good.substr(0, 11) + " " + good.substr(12), "signed", std::nullopt},
        {4, "hello", "damaged", std::nullopt},
        {5, "ВОСЕМЬ", "damaged", std::nullopt},
        {6, good, "signed", 1},
        {7, m_rows.size() == 5 ? m_rows[4].given : "", "unsigned", std::nullopt},
    };
    EXPECT_EQ(m_rows, expected);
}

} // namespace
} // namespace brindova::resultcoder

namespace brindova::resultcoder {
namespace {

// The rules every decoder of collections follows (brindova-code, the page's binding, the
// collector's page): when codes without a signature count, and what a key file's text may hold.
TEST(CollectionRulesTest, UnsignedCodesCountWhenAskedOrWithNoKeyUnlessSignedOnesAreRequired)
{
    struct Case {
        bool haveKey, acceptUnsigned, requireSigned, count;
    };
    // With no key, unsigned codes count unless signed ones are required; with a key, they count
    // only when acceptUnsigned is set.
    for (const Case& rule : {Case{false, false, false, true}, Case{false, true, false, true}, Case{false, false, true, false},
                             Case{true, false, false, false}, Case{true, true, false, true}, Case{true, false, true, false}})
        EXPECT_EQ(unsignedCodesCount(rule.haveKey, rule.acceptUnsigned, rule.requireSigned), rule.count)
            << rule.haveKey << rule.acceptUnsigned << rule.requireSigned;
    // Accepting unsigned codes while requiring signed ones is a contradiction, and it throws Error
    // whether or not a key is present.
    for (const bool haveKey : {false, true})
        EXPECT_THROW(unsignedCodesCount(haveKey, true, true), Error);
}

TEST(CollectionRulesTest, AKeyFileHoldsSixtyFourHexDigitsWithBlanksAroundThem)
{
    const std::string hex = hexOf(keyFilledWith(0xA5));
    std::string expected = "5a";
    for (std::size_t i = 1; i < Key::size; ++i)
        expected += "a5";
    EXPECT_EQ(hex, expected);
    // A byte-order mark is allowed at the start only, and only once.
    for (const std::string& text : {hex, hex + "\n", "  \t" + hex + "\r\n\n", "\xEF\xBB\xBF" + hex + "\r\n"})
        EXPECT_EQ(hexOf(keyFromFileText(text)), hex) << "[" << text << "]";
    // Refused texts: empty or blank, a digit short or over, a non-hex digit, padding of
    // largestKeyFile blanks, and a byte-order mark that is preceded by a blank, doubled or
    // trailing.
    for (const std::string& text : {std::string(), std::string(" \n"), hex.substr(1), hex + "0", "x" + hex.substr(1),
                                    hex + std::string(largestKeyFile, ' '), " \xEF\xBB\xBF" + hex,
                                    "\xEF\xBB\xBF\xEF\xBB\xBF" + hex, hex + "\xEF\xBB\xBF"}) {
        try {
            keyFromFileText(text);
            ADD_FAILURE() << "taken: [" << text.substr(0, 80) << "]";
        } catch (const KeyError& fault) {
            // A refusal must not quote a 20-digit stretch of the key in its message.
            EXPECT_EQ(std::string(fault.what()).find(hex.substr(1, 20)), std::string::npos) << "the fault quotes the key";
        }
    }
}

} // namespace
} // namespace brindova::resultcoder
