/*
 * Tests of the trace's text form: jsonQuoted for every quoted string, reseedText for the seed
 * values, TraceWriter for one timed line per event, operation, result code, ignored command and
 * error, and stateJson for the single-line state object. The writer reads the time from a callback
 * at each line, and stateJson joins a GameState with what a RecordingWindow shows.
 */
#include "sim/TraceWriter.h"

#include "core/GameState.h"
#include "sim/JsonText.h"
#include "sim/RecordingWindow.h"
#include "sim/ScriptCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace brindova {
namespace {

TEST(JsonTextTest, QuotesTextWithJsonEscapesAndKeepsUtf8)
{
    struct Case {
        std::string text;
        std::string quoted;
    };
    const std::vector<Case> cases{
        {"", R"("")"},
        {"p: 5 7", R"("p: 5 7")"},
        {"Первой — цвет, Четвёртая — форма", "\"Первой — цвет, Четвёртая — форма\""},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {std::string("\0\x1f", 2), R"("\u0000\u001f")"},
        {"\xff", "\"\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(jsonQuoted(c.text), c.quoted);
    }
}

// The trace shows the single-precision value the random source was really given.
TEST(TraceWriterTest, ReseedShowsTheShortestTextOfTheSinglePrecisionValue)
{
    // The shortest decimal that reads back as the same float is printed.
    EXPECT_EQ(reseedText(36000.0f), "36000");
    EXPECT_EQ(reseedText(static_cast<float>(36000.0 + 1.5)), "36001.5");
    // Between 32768 and 65536 a float's step is 2^-8 = 0.00390625, so adding 0.001 leaves 36000.
    EXPECT_EQ(reseedText(static_cast<float>(36000.0 + 0.001)), "36000");  // below the float's step there
    // 36012.345 has no float; the nearest one prints as 36012.344.
    EXPECT_EQ(reseedText(static_cast<float>(36012.345)), "36012.344");
    EXPECT_EQ(reseedText(0.0001f), "0.0001");
    EXPECT_EQ(reseedText(86399.99f), "86399.99");
    // Each printed text parses back to the very float it came from.
    for (float seconds : {36012.345f, 0.0001f, 12345.678f, 86399.99f})
        EXPECT_EQ(std::stof(reseedText(seconds)), seconds);
}

TEST(TraceWriterTest, WritesEachItemOnItsOwnLineAfterTheVirtualTime)
{
    std::ostringstream out;
    std::int64_t now = 0;
    // The time printed on each line is read from `now` when the line is written.
    TraceWriter writer(out, [&] { return now; });
    writer.onEvent({EventKind::Load});
    writer.onOperation(recorded::reseed(36000.0f));
    writer.onOperation(recorded::play(Player::MediaPlayer1, "intro.avi"));
    now = 4030;
    writer.onEvent(tickOf(Timer::Timer1_0));
    // Timers and indexed controls are written with their index in parentheses, such as Timer1(0)
    // and figure(0) Picture7(0); a text operation is written against Text1.
    writer.onOperation(recorded::picture(0, 7, 0));
    writer.onOperation(recorded::caption(Label::Label1, "Формы фигур по порядку"));
    writer.onOperation(recorded::interval(Timer::Timer1_0, 0));
    writer.onOperation(recorded::repeat(Player::mp2, 0));
    writer.onOperation(recorded::fileName(Player::MediaPlayer1, ""));
    writer.onOperation(recorded::stop(Player::mp2));
    writer.onOperation(recorded::show(Control::Frame3));
    writer.onOperation(recorded::hide(Control::Label4));
    writer.onOperation(recorded::text("p: 1 2"));
    // A result code shows its input and output, both quoted, with the output's quote escaped.
    writer.onMakeCode("p: 1 2", "x\"y");
    // An ignored command is written in script form, "click Image1 3", not in the form of an event.
    writer.writeIgnored(ScriptCommand::of({EventKind::Image1Click, 3}));
    writer.writeError("line 4: bad");
    EXPECT_EQ(out.str(),
              "0 event load\n"
              "0 reseed 36000\n"
              "0 play MediaPlayer1 \"intro.avi\"\n"
              "4030 event tick Timer1(0)\n"
              "4030 picture figure(0) Picture7(0)\n"
              "4030 caption Label1 \"Формы фигур по порядку\"\n"
              "4030 interval Timer1(0) 0\n"
              "4030 repeat mp2 0\n"
              "4030 filename MediaPlayer1 \"\"\n"
              "4030 stop mp2\n"
              "4030 show Frame3\n"
              "4030 hide Label4\n"
              "4030 text Text1 \"p: 1 2\"\n"
              "4030 makecode \"p: 1 2\" -> \"x\\\"y\"\n"
              "4030 ignored click Image1 3\n"
              "4030 error \"line 4: bad\"\n");
}

TEST(TraceWriterTest, StateIsOneLineOfJsonWithTheKeysInTheirOrder)
{
    GameState state;
    state.figureCount = 5;
    state.roundNo = 7;
    state.figures = {14, 0, 11, 4, 6, 3};
    state.questionType = QuestionType::ColorThenShape;
    state.shapeKey = "50";
    state.colorKey = "35";
    state.questionText = "Первой — цвет, Четвёртая — форма";
    state.answerStep = 1;
    state.revealFrame = 0;
    state.hideFrame = -1;
    RecordedOperations record;
    RecordingWindow window(record);
    // Captions, Text1 and the visible set come from the window: what it starts with, with Frame3
    // hidden, Frame1 shown and the trueans caption set here.
    window.setVisible(Control::Frame3, false);
    window.setVisible(Control::Frame1, true);
    window.setCaption(Label::trueans, "3");

    const std::string line = stateJson(state, window);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // ordered_json keeps the keys in the order of the text, so the key list checks the order
    // stateJson wrote.
    const auto json = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"figureCount", "roundNo", "figures", "questionType", "shapeKey",
                                              "colorKey", "questionText", "answerStep", "revealFrame", "hideFrame",
                                              "captions", "text1", "shown"}));
    EXPECT_EQ(json["figures"], nlohmann::ordered_json({14, 0, 11, 4, 6, 3}));
    EXPECT_EQ(json["questionText"], "Первой — цвет, Четвёртая — форма");
    EXPECT_EQ(json["hideFrame"], -1);
    // Dumping the captions compares the exact text, key order included.
    EXPECT_EQ(json["captions"].dump(),
              R"({"Label1":"Назовите цвет третьей и форму пятой фигур.","Label2":"90","Label3":"4","trueans":"3"})");
    EXPECT_EQ(json["text1"], std::string(32, 'w'));
    EXPECT_EQ(json["shown"], nlohmann::ordered_json({"Frame1", "Label3", "Label4", "MediaPlayer1", "figure(0)", "figure(1)",
                                             "figure(2)", "figure(3)", "figure(4)", "figure(5)"}));
}

} // namespace
} // namespace brindova
