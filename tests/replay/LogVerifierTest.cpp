#include "core/FigureCode.h"
#include "replay/GameLogJson.h"
#include "replay/HeadlessPlayer.h"
#include "replay/LogVerifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace brindova::replay {
namespace {

constexpr std::uint64_t sessionSeed = 0x5eed'0000'1234'abcd;

// The server's clock around a genuine game: the session opened a second and a half before the
// load, the log arrived two seconds after the game's last event.
SessionTiming timingOf(const GameLog& log, double extra = 0)
{
    const auto length = static_cast<std::int64_t>(log.lengthMilliseconds() + extra);
    return {1'000'000, 1'000'000 + 1'500 + length + 2'000};
}

const GameLog& genuineLog()
{
    static const GameLog log = playHeadlessGame(sessionSeed, 7);
    return log;
}

std::size_t findEvent(const GameLog& log, const std::function<bool(std::size_t)>& wanted, std::size_t from = 0)
{
    for (std::size_t at = from; at < log.events.size(); ++at)
        if (wanted(at))
            return at;
    ADD_FAILURE() << "the genuine game holds no such event";
    return 0;
}

bool isKind(const GameLog& log, std::size_t at, EventKind kind)
{
    return log.events[at].event.kind == kind;
}

// Puts `event` in at `position`, the events after it and what was read in them numbered on.
void insertEvent(GameLog& log, std::size_t position, Event event)
{
    const double time = log.events[position].milliseconds;
    log.events.insert(log.events.begin() + static_cast<std::ptrdiff_t>(position), LoggedEvent{0, event, time});
    for (std::size_t at = 0; at < log.events.size(); ++at)
        log.events[at].index = static_cast<std::int64_t>(at);
    for (TimeOfDayReading& reading : log.timeOfDay)
        if (reading.eventIndex >= static_cast<std::int64_t>(position))
            ++reading.eventIndex;
}

void scaleTimes(GameLog& log, double factor)
{
    const double start = log.events.front().milliseconds;
    for (LoggedEvent& event : log.events)
        event.milliseconds = start + (event.milliseconds - start) * factor;
    const double startSeconds = log.timeOfDay.front().secondsSinceMidnight;
    for (TimeOfDayReading& reading : log.timeOfDay) {
        reading.milliseconds = start + (reading.milliseconds - start) * factor;
        reading.secondsSinceMidnight = startSeconds + (reading.milliseconds - start) / 1000;
    }
}

TEST(GenuineLogs, WholeRandomGamesAreVerifiedWithTheirResult)
{
    for (std::uint64_t seed : {1ULL, 2ULL, 0xffff'ffff'ffff'ffffULL, 0x8000'0000'0000'0001ULL}) {
        for (std::uint64_t player : {3ULL, 4ULL, 5ULL}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", player " + std::to_string(player));
            // Some games start a moment before midnight, so the time of day wraps while they play.
            const GameLog log = playHeadlessGame(seed, player, player == 5 ? 86'390.25 : 36'000.0 + static_cast<double>(seed % 1000));
            const Verdict verdict = verifyLog(log, seed, timingOf(log));
            EXPECT_TRUE(verdict.verified()) << refusalName(*verdict.refusal) << ": " << verdict.detail;
            ASSERT_TRUE(log.result.has_value());
            EXPECT_EQ(verdict.resultText, log.result->text);
            EXPECT_EQ(verdict.resultText, "p: " + std::to_string(verdict.score) + " " + std::to_string(verdict.round));
            EXPECT_GE(verdict.round, 5);
            EXPECT_TRUE(verdict.flags.empty());
            // The intro, the countdown and 90 seconds of play.
            EXPECT_GT(log.lengthMilliseconds(), 94'000);
        }
    }
}

TEST(GenuineLogs, TheSameSeedsPlayTheSameGameAndOtherSeedsAnother)
{
    EXPECT_EQ(playHeadlessGame(sessionSeed, 7), genuineLog());
    EXPECT_NE(playHeadlessGame(sessionSeed + 1, 7).timeOfDay, genuineLog().timeOfDay);
}

TEST(GenuineLogs, TheLogsJsonReadsBackAsTheSameLogAndVerifies)
{
    const LogReading reading = readGameLog(gameLogJson(genuineLog()));
    ASSERT_TRUE(reading) << reading.detail;
    EXPECT_EQ(*reading.log, genuineLog());
    EXPECT_TRUE(verifyLog(*reading.log, sessionSeed, timingOf(*reading.log)).verified());
    EXPECT_TRUE(verifyLogText(gameLogJson(genuineLog()), sessionSeed, timingOf(genuineLog())).verified());
    const Verdict unread = verifyLogText("{\"format\":", sessionSeed, timingOf(genuineLog()));
    ASSERT_FALSE(unread.verified());
    EXPECT_EQ(refusalName(*unread.refusal), "not-json");
}

struct Forgery {
    const char* name;
    std::function<void(GameLog&, SessionTiming&)> forge;
    RefusalReason reason;
};

TEST(ForgedLogs, EachIsRefusedWithItsReason)
{
    const std::vector<Forgery> forgeries{
        {"a claimed score",
         [](GameLog& log, SessionTiming&) {
             const Verdict genuine = verifyLog(genuineLog(), sessionSeed, timingOf(genuineLog()));
             log.result->text = "p: " + std::to_string(genuine.score + 3) + " " + std::to_string(genuine.round);
         },
         RefusalReason::ResultDiffers},
        {"a removed tick of the game clock",
         [](GameLog& log, SessionTiming&) {
             const std::size_t tick = findEvent(log, [&](std::size_t at) { return isKind(log, at, EventKind::Timer5Tick) && at > log.events.size() / 2; });
             log.events.erase(log.events.begin() + static_cast<std::ptrdiff_t>(tick));
             for (TimeOfDayReading& reading : log.timeOfDay)
                 if (reading.eventIndex > static_cast<std::int64_t>(tick))
                     --reading.eventIndex;
             for (std::size_t at = tick; at < log.events.size(); ++at)
                 --log.events[at].index;
         },
         RefusalReason::NotOver},
        {"a removed event, the others left as numbered",
         [](GameLog& log, SessionTiming&) {
             log.events.erase(log.events.begin() + static_cast<std::ptrdiff_t>(log.events.size() / 2));
         },
         RefusalReason::EventsOutOfSequence},
        {"an early tick",
         [](GameLog& log, SessionTiming&) {
             const std::size_t tick = findEvent(log, [&](std::size_t at) {
                 return isKind(log, at, EventKind::Timer5Tick) && at > 200 && log.events[at - 1].milliseconds < log.events[at].milliseconds - 5;
             });
             log.events[tick].milliseconds -= 5;
         },
         RefusalReason::EarlyTick},
        {"a tick of a timer that is not running",
         [](GameLog& log, SessionTiming&) {
             insertEvent(log, 1, Event{EventKind::Timer2Tick});
         },
         RefusalReason::TimerNotRunning},
        {"a click on the Question button while the intro covers it",
         [](GameLog& log, SessionTiming&) {
             insertEvent(log, 1, Event{EventKind::Command1Click});
         },
         RefusalReason::ImpossibleEvent},
        {"a second load",
         [](GameLog& log, SessionTiming&) {
             insertEvent(log, 1, Event{EventKind::Load});
         },
         RefusalReason::ImpossibleEvent},
        {"a shifted time of day",
         [](GameLog& log, SessionTiming&) { log.timeOfDay[log.timeOfDay.size() / 2].secondsSinceMidnight += 10; },
         RefusalReason::TimeOfDayDrift},
        {"a time of day the game never read",
         [](GameLog& log, SessionTiming&) { log.timeOfDay.push_back(log.timeOfDay.back()); },
         RefusalReason::TimeOfDayMissing},
        {"a time of day read long after its event",
         [](GameLog& log, SessionTiming&) { log.timeOfDay.back().milliseconds += 5'000; },
         RefusalReason::TimeOfDayDrift},
        {"a log of another session's seed",
         [](GameLog& log, SessionTiming&) { log = playHeadlessGame(sessionSeed ^ 1, 7); },
         RefusalReason::OtherSession},
        {"a game sped up",
         [](GameLog& log, SessionTiming&) { scaleTimes(log, 0.8); },
         RefusalReason::EarlyTick},
        {"a game slowed down past its session",
         [](GameLog& log, SessionTiming&) { scaleTimes(log, 1.5); },
         RefusalReason::ArrivedTooSoon},
        {"a game that arrives 60 s after its session opened",
         [](GameLog&, SessionTiming& timing) { timing.arrivedAt = timing.openedAt + 60'000; },
         RefusalReason::ArrivedTooSoon},
        {"a game that arrives two hours after its session opened",
         [](GameLog&, SessionTiming& timing) { timing.arrivedAt = timing.openedAt + 2 * 3600 * 1000; },
         RefusalReason::ArrivedTooLate},
        {"a log cut before game over",
         [](GameLog& log, SessionTiming&) {
             const auto kept = static_cast<std::int64_t>(log.events.size() / 2);
             log.events.resize(static_cast<std::size_t>(kept));
             std::erase_if(log.timeOfDay, [&](const TimeOfDayReading& reading) { return reading.eventIndex >= kept; });
         },
         RefusalReason::NotOver},
        {"a log that claims no result",
         [](GameLog& log, SessionTiming&) { log.result.reset(); },
         RefusalReason::NotOver},
        {"a time that goes back",
         [](GameLog& log, SessionTiming&) { log.events[log.events.size() / 2].milliseconds = 0; },
         RefusalReason::TimesOutOfOrder},
    };
    for (const Forgery& forgery : forgeries) {
        SCOPED_TRACE(forgery.name);
        GameLog log = genuineLog();
        SessionTiming timing = timingOf(log);
        forgery.forge(log, timing);
        const Verdict verdict = verifyLog(log, sessionSeed, timing);
        ASSERT_FALSE(verdict.verified());
        EXPECT_EQ(refusalName(*verdict.refusal), refusalName(forgery.reason)) << verdict.detail;
        EXPECT_FALSE(verdict.detail.empty());
    }
}

// A different picture is either one that fits the same step (the same game) or one that does not,
// after which the grid is gone and the round's next answer click is one no player could make.
TEST(ForgedLogs, AChangedAnswerClickIsRefusedUnlessItFitsAsWell)
{
    const GameLog& genuine = genuineLog();
    const std::size_t click = findEvent(genuine, [&](std::size_t at) {
        if (!isKind(genuine, at, EventKind::Image1Click))
            return false;
        const std::size_t next = findEvent(genuine, [&](std::size_t later) {
            return !isKind(genuine, later, EventKind::Timer5Tick);
        }, at + 1);
        return isKind(genuine, next, EventKind::Image1Click);
    });
    int refused = 0;
    for (int image = 0; image < figureCodeCount; ++image) {
        if (image == genuine.events[click].event.index)
            continue;
        SCOPED_TRACE("Image1(" + std::to_string(image) + ")");
        GameLog log = genuine;
        log.events[click].event.index = image;
        const Verdict verdict = verifyLog(log, sessionSeed, timingOf(log));
        if (verdict.verified())
            continue;
        ++refused;
        EXPECT_EQ(refusalName(*verdict.refusal), refusalName(RefusalReason::ImpossibleEvent)) << verdict.detail;
    }
    EXPECT_GT(refused, 0);
}

TEST(FlaggedLogs, AHumanCouldStillHaveMadeThemSoTheyAreVerifiedAndFlagged)
{
    const GameLog& genuine = genuineLog();
    {
        // The click moves, and what was read in it with it: its time of day stays, within the
        // drift allowed, so the game draws as it did.
        SCOPED_TRACE("a first answer 60 ms after the grid appeared");
        GameLog log = genuine;
        const std::size_t click = findEvent(log, [&](std::size_t at) {
            return at > 0 && isKind(log, at, EventKind::Image1Click) && isKind(log, at - 1, EventKind::Timer2Tick)
                   && log.events[at].milliseconds - log.events[at - 1].milliseconds < 400;
        });
        log.events[click].milliseconds = log.events[click - 1].milliseconds + 60;
        for (TimeOfDayReading& reading : log.timeOfDay)
            if (reading.eventIndex == static_cast<std::int64_t>(click))
                reading.milliseconds = log.events[click].milliseconds;
        const Verdict verdict = verifyLog(log, sessionSeed, timingOf(log));
        EXPECT_TRUE(verdict.verified()) << verdict.detail;
        EXPECT_EQ(verdict.flags, std::vector<Flag>{Flag::QuickFirstAnswer});
    }
    {
        // The game-over tick reads no time of day, so it alone can come late.
        SCOPED_TRACE("a game clock three seconds behind");
        GameLog log = genuine;
        ASSERT_TRUE(isKind(log, log.events.size() - 1, EventKind::Timer5Tick));
        log.events.back().milliseconds += 3'000;
        const Verdict verdict = verifyLog(log, sessionSeed, timingOf(log));
        EXPECT_TRUE(verdict.verified()) << verdict.detail;
        EXPECT_EQ(verdict.flags, std::vector<Flag>{Flag::ClockBehind});
    }
    {
        SCOPED_TRACE("a hidden page, and a log that arrives hours later");
        GameLog log = genuine;
        const double middle = log.events[log.events.size() / 2].milliseconds;
        log.hidden.push_back({middle, middle + 400});
        SessionTiming timing = timingOf(log);
        timing.arrivedAt += 3 * 3600 * 1000;
        const Verdict verdict = verifyLog(log, sessionSeed, timing);
        EXPECT_TRUE(verdict.verified()) << verdict.detail;
        EXPECT_EQ(verdict.flags, std::vector<Flag>{Flag::TabHidden});
    }
    {
        // The page kept its log to send it when the network came back, and was closed meanwhile.
        SCOPED_TRACE("a page hidden only after game over, and a log that arrives hours later");
        GameLog log = genuine;
        log.hidden.push_back({log.events.back().milliseconds + 1'000, std::nullopt});
        SessionTiming timing = timingOf(log);
        timing.arrivedAt += 3 * 3600 * 1000;
        const Verdict verdict = verifyLog(log, sessionSeed, timing);
        EXPECT_TRUE(verdict.verified()) << verdict.detail;
        EXPECT_TRUE(verdict.flags.empty());
    }
}

TEST(RefusalNames, EveryReasonAndFlagHasItsOwnNameThatReadsBack)
{
    std::vector<std::string_view> names;
    for (int number = 0; number < refusalReasonCount; ++number) {
        const auto reason = static_cast<RefusalReason>(number);
        EXPECT_EQ(refusalRow(reason).reason, reason);
        EXPECT_EQ(refusalNamed(refusalName(reason)), reason);
        EXPECT_FALSE(refusalRow(reason).russian.empty());
        names.push_back(refusalName(reason));
    }
    for (int number = 0; number < flagCount; ++number) {
        const auto flag = static_cast<Flag>(number);
        EXPECT_EQ(flagRow(flag).flag, flag);
        EXPECT_EQ(flagNamed(flagName(flag)), flag);
        names.push_back(flagName(flag));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_FALSE(refusalNamed("verified").has_value());
}

} // namespace
} // namespace brindova::replay
