#include "core/FigureCode.h"
#include "replay/EventsDigest.h"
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
    return {1'000'000, 1'000'000 + 1'500 + length + 2'000, {}};
}

// The clock reports of a page that reports every five seconds of play up to `until` on the log's
// clock, as they arrive: the page's clock running `slowdown` times slower than the server's while
// the game runs (1: a genuine page), each report 80 ms on its way through the network.
void addReports(const GameLog& log, SessionTiming& timing, double until, double slowdown = 1)
{
    const double start = log.events.front().milliseconds;
    std::size_t events = 0;
    for (double time = start + 5'000; time <= until; time += 5'000) {
        while (events < log.events.size() && log.events[events].milliseconds <= time)
            ++events;
        const auto arrivedAt = timing.openedAt + 1'500 + static_cast<std::int64_t>((time - start) * slowdown) + 80;
        timing.reports.push_back({arrivedAt, time, static_cast<std::int64_t>(events), eventsDigest(log, events)});
    }
}

// A late log: it arrives ten minutes later than a genuine one.
constexpr std::int64_t tenMinutes = 10 * 60 * 1000;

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
        // Slowed by a third while it reported, so that each question had more time than the log
        // shows; then hidden after game over, as if closed with its result unsent, and sent late.
        {"a game slowed down, then hidden after game over",
         [](GameLog& log, SessionTiming& timing) {
             const double length = log.lengthMilliseconds();
             addReports(log, timing, log.events.back().milliseconds, 1.33);
             log.hidden.push_back({log.events.back().milliseconds + 500, std::nullopt});
             timing.arrivedAt = timing.openedAt + 1'500 + static_cast<std::int64_t>(length * 1.33) + tenMinutes;
         },
         RefusalReason::ClockBehindServer},
        {"a click changed after a report pinned it",
         [](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, log.events.back().milliseconds);
             const std::size_t click = findEvent(log, [&](std::size_t at) { return isKind(log, at, EventKind::Image1Click); });
             log.events[click].event.index = (log.events[click].event.index + 1) % figureCodeCount;
         },
         RefusalReason::ReportDiffers},
        {"a report whose digest is not the log's",
         [](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, log.events.back().milliseconds);
             std::string& digest = timing.reports[timing.reports.size() / 2].digest;
             digest[0] = digest[0] == '0' ? '1' : '0';
         },
         RefusalReason::ReportDiffers},
        {"a report counting more events than the log has",
         [](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, log.events.back().milliseconds);
             timing.reports.back().events = static_cast<std::int64_t>(log.events.size()) + 1;
         },
         RefusalReason::ReportDiffers},
        {"a report made at a time before its last event",
         [](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, log.events.back().milliseconds);
             const std::int64_t count = timing.reports[2].events;
             timing.reports[2].logMilliseconds = log.events[static_cast<std::size_t>(count) - 1].milliseconds - 100;
         },
         RefusalReason::ReportDiffers},
        {"a report of a log clock ahead of the server's",
         [](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, log.events.back().milliseconds);
             timing.reports[3].arrivedAt = timing.openedAt + 1'000;
         },
         RefusalReason::ArrivedTooSoon},
        {"reports stopping mid-game, and a log sent late from a page never hidden",
         [](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, log.events[log.events.size() / 2].milliseconds);
             timing.arrivedAt += tenMinutes;
         },
         RefusalReason::ArrivedTooLate},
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
        // Nothing but the hiding excuses the wait, and no report shows the game ran in real time.
        EXPECT_EQ(verdict.flags, (std::vector<Flag>{Flag::TabHidden, Flag::LateUnconfirmed}));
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
        EXPECT_EQ(verdict.flags, std::vector<Flag>{Flag::LateUnconfirmed});
    }
}

// The reports a genuine page makes while it plays, over a network that loses or delays some:
// whatever the network did, a result the rule without reports verifies stays verified, and a log
// whose reports reach near its end may arrive late without any hiding to explain it.
TEST(ReportedLogs, AGenuineGameStaysVerifiedWhateverTheNetworkDid)
{
    const GameLog& genuine = genuineLog();
    const double end = genuine.events.back().milliseconds;
    struct Network {
        const char* name;
        std::function<void(GameLog&, SessionTiming&)> happen;
        std::vector<Flag> flags;
    };
    const std::vector<Network> networks{
        {"every report through, the log on time", [&](GameLog& log, SessionTiming& timing) { addReports(log, timing, end); }, {}},
        {"the network cut four seconds before the end, the log sent ten minutes later",
         [&](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, end - 4'000);
             timing.arrivedAt += tenMinutes;
         },
         {}},
        {"every other report lost, one delayed by eight seconds",
         [&](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, end);
             for (std::size_t at = timing.reports.size(); at-- > 0;)
                 if (at % 2 == 1)
                     timing.reports.erase(timing.reports.begin() + static_cast<std::ptrdiff_t>(at));
             timing.reports[timing.reports.size() / 2].arrivedAt += 8'000;
         },
         {}},
        {"no report through at all, the log on time", [](GameLog&, SessionTiming&) {}, {}},
        // The page's clock stood still for a minute while the phone slept mid-game; the server's
        // ran on, and every report after it, and the log, arrived a minute later.
        {"a phone asleep for a minute mid-game",
         [&](GameLog& log, SessionTiming& timing) {
             const double middle = log.events[log.events.size() / 2].milliseconds;
             log.hidden.push_back({middle, middle + 1});
             addReports(log, timing, end);
             for (ClockReport& report : timing.reports)
                 if (report.logMilliseconds > middle)
                     report.arrivedAt += 60'000;
             timing.arrivedAt += 60'000;
         },
         {Flag::TabHidden}},
        {"reports only in the first half, the page closed after game over and the log sent later",
         [&](GameLog& log, SessionTiming& timing) {
             addReports(log, timing, log.events[log.events.size() / 2].milliseconds);
             log.hidden.push_back({end + 1'000, std::nullopt});
             timing.arrivedAt += tenMinutes;
         },
         {Flag::LateUnconfirmed}},
    };
    for (const Network& network : networks) {
        SCOPED_TRACE(network.name);
        GameLog log = genuine;
        SessionTiming timing = timingOf(log);
        network.happen(log, timing);
        const Verdict verdict = verifyLog(log, sessionSeed, timing);
        EXPECT_TRUE(verdict.verified()) << refusalName(verdict.refusal.value_or(RefusalReason::CoreFault)) << ": " << verdict.detail;
        EXPECT_EQ(verdict.flags, network.flags);
    }
}

// The text a report's digest is made of is the log's own "events" array, cut after the count, so
// that the page's, the desktop's and the server's digests of one log agree.
TEST(ReportedLogs, TheDigestedTextIsTheLogsEventsCutAfterTheCount)
{
    const GameLog& log = genuineLog();
    const std::string json = gameLogJson(log);
    const std::string all = eventsText(log, log.events.size());
    EXPECT_NE(json.find("\"events\":[" + all + "]"), std::string::npos);
    EXPECT_EQ(eventsText(log, 0), "");
    EXPECT_TRUE(all.starts_with(eventsText(log, 10) + ",["));
    EXPECT_EQ(eventsText(log, log.events.size() + 5), all);
    EXPECT_EQ(eventsText(log, 10) + eventsTextBetween(log, 10, 25), eventsText(log, 25));
    // The digest of the empty text, as every SHA-256 gives it.
    EXPECT_EQ(eventsDigest(log, 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Many counts at once, in any order, as one at a time.
    const std::vector<std::size_t> counts{400, 0, 17, log.events.size() + 3, 17, 1};
    const std::vector<std::string> digests = eventsDigests(log, counts);
    ASSERT_EQ(digests.size(), counts.size());
    for (std::size_t at = 0; at < counts.size(); ++at)
        EXPECT_EQ(digests[at], eventsDigest(log, counts[at])) << counts[at];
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
