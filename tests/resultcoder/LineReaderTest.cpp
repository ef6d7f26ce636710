#include "LineReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace brindova::resultcoder {
namespace {

// Hands out the input in pieces of the given size, then fails with `error` (or ends, for 0).
LineReader::Source pieces(std::string input, std::size_t pieceSize, int error = 0)
{
    return [input, pieceSize, error, at = std::size_t{0}](char* buffer, std::size_t size) mutable -> long {
        if (at == input.size()) {
            if (error == 0)
                return 0;
            errno = error;
            return -1;
        }
        const std::size_t count = std::min({size, pieceSize, input.size() - at});
        std::memcpy(buffer, input.data() + at, count);
        at += count;
        return static_cast<long>(count);
    };
}

std::vector<std::string> allLines(LineReader& reader)
{
    std::vector<std::string> lines;
    while (const auto line = reader.next())
        lines.emplace_back(*line);
    return lines;
}

TEST(LineReaderTest, SplitsAtLineEndsHoweverTheInputComesAndKeepsTheStartOfALongLine)
{
    const std::string longLine(200000, 'x');
    const std::string input = "one\n\ntwo\r\n" + longLine + "\nlast";
    const std::vector<std::string> expected = {"one", "", "two\r", longLine.substr(0, 1001), "last"};
    for (std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{70000}}) {
        SCOPED_TRACE(pieceSize);
        LineReader reader(pieces(input, pieceSize), 1001);
        EXPECT_EQ(allLines(reader), expected);
        EXPECT_EQ(reader.lines(), 5u);
        EXPECT_EQ(reader.error(), 0);
    }
    LineReader endsWithALineEnd(pieces("a\n", 2), 10);
    EXPECT_EQ(allLines(endsWithALineEnd), std::vector<std::string>{"a"});
    LineReader empty(pieces("", 2), 10);
    EXPECT_EQ(allLines(empty), std::vector<std::string>{});
}

// A read that failed once ended the input without a word: what came after was lost and the exit
// status said all was well. See issue 21.
TEST(LineReaderTest, AReadErrorEndsTheLinesAndIsKept)
{
    LineReader reader(pieces("first\nsecond\nhalf a li", 4, EIO), 100);
    EXPECT_EQ(allLines(reader), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(reader.error(), EIO);
    EXPECT_EQ(reader.lines(), 2u);
    EXPECT_FALSE(reader.next());
}

} // namespace
} // namespace brindova::resultcoder
