#include "Samples.h"
#include "resultcoder/Batch.h"

#include <gtest/gtest.h>

namespace brindova::resultcoder {
namespace {

using samples::keyFilledWith;
using samples::makeCode;

// The rows a batch gave, in order, reduced to what a collector looks at.
struct Row {
    std::size_t line;
    std::string given;
    std::string verdict;
    std::optional<std::size_t> duplicateOf;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.line << " [" << row.given << "] " << row.verdict << " dup "
               << (row.duplicateOf ? std::to_string(*row.duplicateOf) : "-");
}

class BatchDecoding : public ::testing::Test {
protected:
    BatchDecoder batch(bool acceptUnsigned = false)
    {
        return BatchDecoder(m_key, acceptUnsigned, [this](const BatchRow& row) {
            m_rows.push_back({row.line, row.given, verdictName(row.verdict), row.duplicateOf});
        });
    }

    const Key m_key = keyFilledWith(0x44);
    std::vector<Row> m_rows;
};

TEST_F(BatchDecoding, ACodeSeenBeforeIsFlaggedWithTheRowThatHadItFirstHoweverItWasTyped)
{
    const std::string a = makeCode("p: 5 9", m_key), b = makeCode("p: 5 9", m_key);
    std::string lowerWithoutDashes;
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

TEST_F(BatchDecoding, TextAroundTheCodesIsPassedOverAndWhatLooksLikeACodeIsReported)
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
        if (!expected.empty() && expected.front().given.empty())
            expected.front().given = c.line;
        EXPECT_EQ(m_rows, expected);
    }
}

TEST_F(BatchDecoding, CommandLineWordsAreCodesOrGroupsOfOneAndEveryOtherWordIsReported)
{
    const std::string good = makeCode("p: 3 4", m_key);
    BatchDecoder decoder = batch(true);
    decoder.addWords({"Код:", good.substr(0, 11), good.substr(12), "hello", "ВОСЕМЬ", good, makeCode("p: 1 1")});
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
