/*
 * Tests the script reader. readScriptLine turns one script line into a ScriptCommand, returns
 * nothing for blank and comment lines, and throws a ScriptError whose message names the fault.
 * text() writes a command back in the form a script would use. nextScriptLine reads lines from a
 * stream, and a line longer than longestScriptLine is cut one byte past that limit so that
 * readScriptLine refuses it. A further test ties the eventNames table to the fuzzer's dictionary
 * file and checks that every scripted event reads back through eventWords and readScriptLine.
 */
#include "sim/ScriptReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brindova {
namespace {

TEST(ScriptReaderTest, ReadsEveryCommand)
{
    // Each case pairs a script line with the command it must read as.
    struct Case {
        std::string line;
        ScriptCommand command;
    };
    // Runs of spaces or tabs around and between words are skipped, and a trailing carriage return
    // is dropped, so lines from a CRLF file read the same.
    const std::vector<Case> cases{
        {"load", ScriptCommand::of({EventKind::Load})},
        {"click Label4", ScriptCommand::of({EventKind::Label4Click})},
        {"click Command1", ScriptCommand::of({EventKind::Command1Click})},
        {"click Image1 0", ScriptCommand::of(Event{EventKind::Image1Click, 0})},
        {"click Image1 15", ScriptCommand::of(Event{EventKind::Image1Click, 15})},
        {"end MediaPlayer1", ScriptCommand::of({EventKind::MediaPlayer1EndOfStream})},
        {"wait 0", ScriptCommand::wait(0)},
        {"wait 90000", ScriptCommand::wait(90000)},
        {"state", ScriptCommand::state()},
        {"clock 0", ScriptCommand::clock(0)},
        {"clock 86399.999", ScriptCommand::clock(86399.999)},
        {"fail makecode", ScriptCommand::failMakeCode()},
        {"  click\tImage1   7  ", ScriptCommand::of(Event{EventKind::Image1Click, 7})},
        {"wait 30\r", ScriptCommand::wait(30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<ScriptCommand> command = readScriptLine(c.line);
        // ASSERT ends this iteration when nothing is read, so the empty optional is never
        // dereferenced.
        ASSERT_TRUE(command);
        EXPECT_EQ(*command, c.command);
    }
}

TEST(ScriptReaderTest, SkipsBlankLinesAndComments)
{
    // A '#' after any blank prefix makes the whole line a comment, even when a command follows it
    // directly, as in "#load".
    for (const std::string line : {"", "   ", "\t", "\r", "# a comment", "   # indented comment", "#load"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(readScriptLine(line));
    }
}

TEST(ScriptReaderTest, WritesCommandsBackAsAScriptWould)
{
    // text() names an event by its script words, so MediaPlayer1EndOfStream is written as "end
    // MediaPlayer1".
    EXPECT_EQ(ScriptCommand::of(Event{EventKind::Image1Click, 5}).text(), "click Image1 5");
    EXPECT_EQ(ScriptCommand::wait(800).text(), "wait 800");
    EXPECT_EQ(ScriptCommand::clock(36000.5).text(), "clock 36000.5");
    EXPECT_EQ(ScriptCommand::of({EventKind::MediaPlayer1EndOfStream}).text(), "end MediaPlayer1");
    // Reading a line and writing it back gives the same line, including a clock of 0.25 with no
    // padding.
    for (const char* line : {"load", "click Label4", "click Command1", "state", "fail makecode", "clock 0.25"})
        EXPECT_EQ(readScriptLine(line)->text(), line);
}

TEST(ScriptReaderTest, RejectsMalformedLinesWithAMessageThatNamesTheFault)
{
    struct Case {
        std::string line;
        std::string messagePart;
    };
    // Each case holds a fragment the message must contain, not the whole message. Command words
    // are case-sensitive, so "Load" is unknown. wait takes an unsigned whole number up to
    // 1000000000000, and clock takes a plain decimal below 86400, with no sign, exponent or nan.
    const std::vector<Case> cases{
        {"jump", "unknown command \"jump\""},
        {"Load", "unknown command \"Load\""},
        {"load now", "\"load\" takes the form \"load\""},
        {"state 1", "\"state\" takes the form \"state\""},
        {"click", "\"click\" needs a control"},
        {"click Label1", "cannot click \"Label1\""},
        {"click figure 2", "cannot click \"figure\""},
        {"click Label4 2", "\"click\" takes the form \"click Label4\""},
        {"click Image1", "\"click\" takes the form \"click Image1 <0..15>\""},
        {"click Image1 16", "must be a whole number 0..15, not \"16\""},
        {"click Image1 -1", "not \"-1\""},
        {"click Image1 3x", "not \"3x\""},
        {"click Image1 99999999999999999999", "0..15"},
        {"click Image1 1 2", "\"click\" takes the form"},
        {"end", "\"end\" takes the form \"end MediaPlayer1\""},
        {"end mp", "\"end MediaPlayer1\""},
        {"wait", "\"wait\" takes the form \"wait <milliseconds>\""},
        {"wait -5", "whole number of milliseconds"},
        {"wait 1.5", "not \"1.5\""},
        {"wait +5", "not \"+5\""},
        {"wait 1000000000001", "0..1000000000000"},
        {"wait 99999999999999999999999", "milliseconds"},
        {"clock", "\"clock\" takes the form"},
        {"clock noon", "not \"noon\""},
        {"clock 86400", "below 86400"},
        {"clock -1", "not \"-1\""},
        {"clock 1e3", "not \"1e3\""},
        {"clock nan", "not \"nan\""},
        {"fail", "\"fail makecode\""},
        {"fail window", "\"fail makecode\""},
        {"\xff\xfe", "unknown command \"\xff\xfe\""},
        {std::string("lo\0ad", 5), "unknown command \"lo\xEF\xBF\xBD" "ad\""},
        {std::string(100, 'x'), "unknown command \"" + std::string(40, 'x') + "...\""},
    };
    // Messages quote the offending line; a line longer than 40 bytes is quoted as its first 40
    // bytes followed by "...".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            // Returning without a throw, even returning nothing, counts as accepting the line and
            // fails the case.
            readScriptLine(c.line);
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
    }
}

// See issue 22: the script fuzzer's dictionary holds the words of every event a script can name,
// so that an event added to the table reaches the fuzzer too.
TEST(ScriptReaderTest, TheFuzzersDictionaryHoldsTheWordsOfEveryScriptedEvent)
{
    // BRINDOVA_SCRIPT_DICTIONARY is a macro holding the dictionary file's path.
    std::ifstream dictionary(BRINDOVA_SCRIPT_DICTIONARY);
    ASSERT_TRUE(dictionary) << BRINDOVA_SCRIPT_DICTIONARY;
    std::set<std::string> words;
    for (std::string line; std::getline(dictionary, line);) {
        // Only lines that are a single double-quoted word count, with the quotes stripped; every
        // other dictionary line is ignored.
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            words.insert(line.substr(1, line.size() - 2));
    }
    // Events that a script cannot name are skipped.
    for (const EventName& event : eventNames) {
        if (!event.scripted)
            continue;
        EXPECT_TRUE(words.count(std::string(event.verb))) << event.verb;
        if (!event.control.empty()) {
            EXPECT_TRUE(words.count(std::string(event.control))) << event.control;
        }
        // A script names it with these words, and reads back what it names.
        const Event last{event.kind, event.elements > 0 ? event.elements - 1 : 0};
        // An event with elements uses its last index, so an event of 16 elements is named with
        // index 15, the highest value the reader must accept.
        EXPECT_EQ(readScriptLine(eventWords(last)), ScriptCommand::of(last));
    }
}

// However long a line of the input is, no more of it than one byte past the longest is ever read,
// and that much is refused.
TEST(ScriptReaderTest, ReadsLinesUpToTheLongestWholeAndOfALongerOneOneByteMore)
{
    // The leading '#' makes both lines comments, so only their length decides whether they are
    // refused.
    const std::string longest = "#" + std::string(longestScriptLine - 1, 'c');
    const std::string longer = "#" + std::string(longestScriptLine, 'c');
    // A megabyte of further bytes follows the too-long line before its line feed; the position
    // check below shows that none of it is read.
    std::istringstream in("load\r\n" + longest + "\n" + longer + std::string(1 << 20, 'c') + "\nwait 5");
    std::string line;
    ASSERT_TRUE(nextScriptLine(in, line));
    // nextScriptLine keeps the carriage return, and readScriptLine drops it.
    EXPECT_EQ(line, "load\r");
    EXPECT_TRUE(readScriptLine(line));

    ASSERT_TRUE(nextScriptLine(in, line));
    EXPECT_EQ(line, longest);
    EXPECT_FALSE(readScriptLine(line)) << "a comment of the longest length";

    ASSERT_TRUE(nextScriptLine(in, line));
    EXPECT_EQ(line, longer);
    // The expected position is 6 bytes for "load\r\n", then the longest line and its line feed,
    // then longer. The stream stands just after the one extra byte.
    EXPECT_EQ(in.tellg(), std::streampos(static_cast<std::streamoff>(6 + longest.size() + 1 + longer.size())));
    try {
        readScriptLine(line);
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& error) {
        // The whole message is compared here, not just a fragment.
        EXPECT_EQ(std::string(error.what()), "the line is longer than " + std::to_string(longestScriptLine) + " bytes");
    }
}

TEST(ScriptReaderTest, ReadsTheLastLineWithoutALineFeedAndThenTheEnd)
{
    for (const std::string input : {"wait 5", "wait 5\n"}) {
        SCOPED_TRACE(input);
        // A leading line feed gives an empty first line, which nextScriptLine still returns as a
        // line.
        std::istringstream in("\n" + input);
        std::string line;
        ASSERT_TRUE(nextScriptLine(in, line));
        EXPECT_EQ(line, "");
        ASSERT_TRUE(nextScriptLine(in, line));
        EXPECT_EQ(line, "wait 5");
        // With or without a final line feed, the last line is read once, and after that every call
        // returns false.
        EXPECT_FALSE(nextScriptLine(in, line));
        EXPECT_FALSE(nextScriptLine(in, line));
    }
}

} // namespace
} // namespace brindova
