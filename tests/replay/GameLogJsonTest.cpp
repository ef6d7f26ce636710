/*
 * Tests reading and writing game logs as JSON, and the recorder that makes them. readGameLog turns
 * text into a LogReading that is either a GameLog or a refusal with a RefusalReason and detail.
 * gameLogJson writes a log back, and reading that text must give an equal log. GameRecorder stands
 * between events and a GameEvents object: it logs each delivered event with the clock's time, the
 * time-of-day readings and codes made during it, and the stretches spent hidden.
 */
#include "replay/GameLogJson.h"
#include "replay/GameRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace brindova::replay {
namespace {

// Builds the large hostile inputs below, such as 100,000 brackets; the reserve sizes the string
// once for all the pieces.
std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t at = 0; at < times; ++at)
        text += piece;
    return text;
}

// A log's text around `events`, the rest as a page sends it.
std::string logText(const std::string& events, const std::string& seed = "\"00000000000000ff\"")
{
    // The seed is passed with its quotes, so a caller can put in a bare number or a short string
    // to test refusals; the default gives seed 0xff.
    return R"({"format":"brindova-game-log","version":1,"seed":)" + seed + R"(,"events":)" + events
           + R"(,"timeOfDay":[[0,12.5,36000.25]],"hidden":[[40,null]],"result":{"text":"p: 1 2","code":"ABC"}})";
}

TEST(GameLogJson, AWellFormedLogReadsAsItsParts)
{
    const LogReading reading = readGameLog(logText(R"([[0,"load",0,12.5],[1,"image1Click",15,900]])"));
    ASSERT_TRUE(reading) << reading.detail;
    const GameLog& log = *reading.log;
    EXPECT_EQ(log.seed, 0xffU);
    ASSERT_EQ(log.events.size(), 2U);
    EXPECT_EQ(log.events[1], (LoggedEvent{1, Event{EventKind::Image1Click, 15}, 900}));
    EXPECT_EQ(log.timeOfDay, (std::vector<TimeOfDayReading>{{0, 12.5, 36000.25}}));
    EXPECT_EQ(log.hidden, (std::vector<HiddenStretch>{{40, std::nullopt}}));
    EXPECT_EQ(log.result, (ClaimedResult{"p: 1 2", "ABC"}));
    EXPECT_EQ(readGameLog(gameLogJson(log)).log, log);
}

// Texts with quotes, escapes, control characters and Cyrillic, and times with long fractions,
// come back exactly as they were written.
TEST(GameLogJson, TheWrittenTextReadsBackAsTheSameLog)
{
    GameLog log;
    log.seed = 0xfedc'ba98'7654'3210;
    // In a double, 0.1 + 0.2 is 0.30000000000000004, which needs 17 significant digits to come
    // back equal, so a writer that rounds would fail here.
    log.events = {{0, Event{EventKind::Load}, 0.1 + 0.2}, {1, Event{EventKind::Timer1Tick, 5}, 123456.789012345}};
    log.timeOfDay = {{0, 0.30000000000000004, 86399.99951171875}};
    log.hidden = {{1.5, 2.25}, {3, std::nullopt}};
    // The text holds a quote, a backslash, a newline, a tab, the control byte 0x01 and Cyrillic,
    // each of which must be escaped or passed through unchanged.
    log.result = ClaimedResult{"p: \"1\"\\ \n\t\x01 счёт", "J23DW-61TBR"};
    const LogReading reading = readGameLog(gameLogJson(log));
    ASSERT_TRUE(reading) << reading.detail;
    EXPECT_EQ(*reading.log, log);
}

TEST(GameLogJson, SeedsKeepAllSixtyFourBits)
{
    // seedText always gives 16 hex digits, so leading zeros survive; a text of another length, or
    // one with a non-hex digit, gives no seed.
    for (std::uint64_t seed : {0ULL, 1ULL, 0x8000'0000'0000'0001ULL, 0xffff'ffff'ffff'ffffULL}) {
        EXPECT_EQ(seedFromText(seedText(seed)), seed);
        EXPECT_EQ(seedText(seed).size(), 16U);
    }
    EXPECT_FALSE(seedFromText("123").has_value());
    EXPECT_FALSE(seedFromText("000000000000000g").has_value());
}

struct HostileText {
    const char* name;
    std::string text;
    RefusalReason reason;
};

// Each text is refused with its reason, however hostile: nothing thrown, nothing read in part.
TEST(GameLogJson, TextsThatAreNoLogAreRefusedWithTheirReason)
{
    // The trailing comma lets the event be repeated; each long list ends with a last load event so
    // that the text stays valid JSON.
    const std::string event = R"([0,"timer5Tick",0,1000],)";
    // find("p: 1 2") locates the result text, so replacing its first byte puts the bad bytes
    // inside a string. The 13 characters removed are ,"code":"ABC". Inserting at offset 1 repeats
    // "hidden". Nesting 100,000 deep is expected as TooLarge inside an object but as WrongShape
    // bare. An escaped lone surrogate is expected as NotJson, while its raw bytes give
    // InvalidUtf8.
    const std::vector<HostileText> texts{
        {"nothing", "", RefusalReason::NotJson},
        {"random bytes", "\x01\x02{]\x7f", RefusalReason::NotJson},
        {"a cut text", logText("[").substr(0, 60), RefusalReason::NotJson},
        {"invalid UTF-8 in a string", logText("[]").replace(logText("[]").find("p: 1 2"), 1, "\xC3\x28"), RefusalReason::InvalidUtf8},
        {"an overlong form", logText("[]").replace(logText("[]").find("p: 1 2"), 1, "\xC0\xAF"), RefusalReason::InvalidUtf8},
        {"a surrogate in UTF-8", logText("[]").replace(logText("[]").find("p: 1 2"), 1, "\xED\xA0\x80"), RefusalReason::InvalidUtf8},
        {"a lone surrogate escaped", logText("[]").replace(logText("[]").find("p: 1 2"), 1, "\\ud800"), RefusalReason::NotJson},
        {"deep nesting", R"({"events":)" + repeated("[", 100'000) + repeated("]", 100'000) + "}", RefusalReason::TooLarge},
        {"deep nesting for a log", repeated("[", 100'000) + repeated("]", 100'000), RefusalReason::WrongShape},
        {"a nested event", logText(R"([[0,"load",0,[5]]])"), RefusalReason::TooLarge},
        {"an unknown member", R"({"format":"brindova-game-log","extra":[]})", RefusalReason::WrongShape},
        {"a member given twice", logText("[]").replace(1, 0, R"("hidden":[],)"), RefusalReason::WrongShape},
        {"a result without its code", logText("[]").replace(logText("[]").find(R"(,"code")"), 13, ""), RefusalReason::WrongShape},
        {"more bytes than a log may have", logText("[]") + repeated(" ", 3 * 1024 * 1024), RefusalReason::TooLarge},
        {"a million events", logText("[" + repeated(event, 1'000'000) + "[0,\"load\",0,0]]"), RefusalReason::TooLarge},
        {"more events than a log may have", logText("[" + repeated("[0,\"load\",0,0],", 60'000) + "[0,\"load\",0,0]]"),
         RefusalReason::TooLarge},
        {"an array for a log", "[]", RefusalReason::WrongShape},
        {"another format", R"({"format":"other","version":1})", RefusalReason::WrongShape},
        {"another version", R"({"format":"brindova-game-log","version":2})", RefusalReason::WrongShape},
        {"no events", R"({"format":"brindova-game-log","version":1,"seed":"0000000000000001"})", RefusalReason::WrongShape},
        {"a seed as a number", logText("[]", "255"), RefusalReason::WrongShape},
        {"a short seed", logText("[]", "\"ff\""), RefusalReason::WrongShape},
        {"an event of three entries", logText(R"([[0,"load",0]])"), RefusalReason::WrongShape},
        {"an unknown event", logText(R"([[0,"doubleClick",0,5]])"), RefusalReason::WrongShape},
        {"an answer image past the grid", logText(R"([[0,"image1Click",16,5]])"), RefusalReason::WrongShape},
        {"an element of a single control", logText(R"([[0,"command1Click",1,5]])"), RefusalReason::WrongShape},
        {"a time as text", logText(R"([[0,"load",0,"5"]])"), RefusalReason::WrongShape},
        {"a fractional index", logText(R"([[0.5,"load",0,5]])"), RefusalReason::WrongShape},
        {"a time past any number", logText(R"([[0,"load",0,1e400]])"), RefusalReason::NotJson},
        {"a result text longer than a code's", logText("[]").replace(logText("[]").find("p: 1 2"), 6, repeated("x", 2000)),
         RefusalReason::TooLarge},
    };
    for (const HostileText& hostile : texts) {
        SCOPED_TRACE(hostile.name);
        // Declared outside the macro so that the reading stays in scope for the checks after it.
        LogReading reading;
        ASSERT_NO_THROW(reading = readGameLog(hostile.text));
        ASSERT_FALSE(reading);
        EXPECT_EQ(refusalName(reading.reason), refusalName(hostile.reason)) << reading.detail;
    }
}

// Every reading is 36000.5, ten hours and half a second past midnight, so the logged readings can
// be compared exactly.
class FixedTime : public TimeOfDay {
public:
    double secondsSinceMidnight() override { return 36000.5; }
};

// Each code is "code of " followed by the text, so the test can see which text was coded.
class CodeOfText : public ResultCoderFactory {
public:
    std::unique_ptr<ResultCoder> create() override
    {
        class Coder : public ResultCoder {
        public:
            std::string MakeCode(std::string text) override { return "code of " + text; }
        };
        return std::make_unique<Coder>();
    }
};

// Records what reaches it, and reads the time of day or makes a code as the core would.
class ProbeGame : public GameEvents {
public:
    ProbeGame(TimeOfDay& timeOfDay, ResultCoderFactory& coders) : m_timeOfDay(timeOfDay), m_coders(coders) {}
    void load() override { m_timeOfDay.secondsSinceMidnight(); }
    void label4Click() override {}
    void mediaPlayer1EndOfStream() override {}
    void timer1Tick(int) override {}
    void command1Click() override {}
    void timer2Tick() override {}
    void image1Click(int) override { m_timeOfDay.secondsSinceMidnight(); }
    void timer3Tick() override {}
    void timer4Tick() override {}
    void timer5Tick() override { m_coders.create()->MakeCode("p: 4 9"); }

private:
    TimeOfDay& m_timeOfDay;
    ResultCoderFactory& m_coders;
};

TEST(GameRecorder, LogsEachEventWithItsTimeWhatWasReadInItAndTheHiddenStretches)
{
    FixedTime timeOfDay;
    CodeOfText coders;
    double now = 100;
    // Seed 42 and a clock that returns now, so the test sets each event's time by assigning to
    // now.
    GameRecorder recorder(42, timeOfDay, coders, [&] { return now; });
    // The game gets the recorder's time of day and coders, not the raw ones, so the reads in load
    // and image1Click and the code made in timer5Tick are logged.
    ProbeGame game(recorder.timeOfDay(), recorder.resultCoders());

    recorder.deliver(game, Event{EventKind::Load});
    now = 250;
    recorder.noteHidden(true);
    // A second hide while already hidden adds no stretch: the log below holds only one stretch
    // starting at 250.
    recorder.noteHidden(true);
    now = 900;
    // Showing again at 900 closes the stretch as {250, 900}.
    recorder.noteHidden(false);
    recorder.deliver(game, Event{EventKind::Image1Click, 7});
    now = 1000;
    // This hide is never ended, so its stretch stays open as {1000, nullopt}.
    recorder.noteHidden(true);
    recorder.deliver(game, Event{EventKind::Timer5Tick});

    const GameLog& log = recorder.log();
    EXPECT_EQ(log.seed, 42U);
    EXPECT_EQ(log.events, (std::vector<LoggedEvent>{{0, Event{EventKind::Load}, 100},
                                                    {1, Event{EventKind::Image1Click, 7}, 900},
                                                    {2, Event{EventKind::Timer5Tick}, 1000}}));
    EXPECT_EQ(log.timeOfDay, (std::vector<TimeOfDayReading>{{0, 100, 36000.5}, {1, 900, 36000.5}}));
    EXPECT_EQ(log.hidden, (std::vector<HiddenStretch>{{250, 900}, {1000, std::nullopt}}));
    EXPECT_EQ(log.result, (ClaimedResult{"p: 4 9", "code of p: 4 9"}));
    // 900 matches the span from the first event at 100 to the last at 1000.
    EXPECT_EQ(log.lengthMilliseconds(), 900);
}

} // namespace
} // namespace brindova::replay
