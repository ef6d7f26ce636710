#include "replay/LogVerifier.h"

#include "replay/EventsDigest.h"

#include "core/GameCore.h"
#include "core/MixingRandomSource.h"
#include "sim/RecordedOperations.h"
#include "sim/RecordingPlayers.h"
#include "sim/RecordingWindow.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <sstream>
#include <string>

namespace brindova::replay {

namespace {

constexpr double secondsPerDay = 86400;

// A refusal found while the core runs (in a time-of-day reading); thrown through the core's
// handler, which recovers from nothing, and caught by the replay.
struct Refused {
    RefusalReason reason;
    std::string detail;
};

std::string millisecondsText(double milliseconds)
{
    std::ostringstream out;
    out.precision(1);
    out << std::fixed << milliseconds << " ms";
    return out.str();
}

std::string eventDetail(const LoggedEvent& event, const std::string& what)
{
    return "event " + std::to_string(event.index) + " (" + eventText(event.event) + " at "
           + millisecondsText(event.milliseconds) + "): " + what;
}

// The time of day as the log gives it, one reading after the other, each checked against the
// event it was read in and against the log's clock.
class LoggedTimeOfDay : public TimeOfDay {
public:
    LoggedTimeOfDay(const GameLog& log, const ReplayTolerances& tolerances) : m_log(log), m_tolerances(tolerances) {}

    void enterEvent(const LoggedEvent& event) { m_event = &event; }

    double secondsSinceMidnight() override
    {
        const LoggedEvent& event = *m_event;
        if (m_next >= m_log.timeOfDay.size())
            throw Refused{RefusalReason::TimeOfDayMissing, eventDetail(event, "the game read a time of day the log lacks")};
        const TimeOfDayReading& reading = m_log.timeOfDay[m_next++];
        if (reading.eventIndex != event.index)
            throw Refused{RefusalReason::TimeOfDayMissing,
                          eventDetail(event, "the log's next time of day was read in event " + std::to_string(reading.eventIndex))};
        if (reading.milliseconds < event.milliseconds
            || reading.milliseconds > event.milliseconds + m_tolerances.timeOfDayReadWithinMilliseconds)
            throw Refused{RefusalReason::TimeOfDayDrift,
                          eventDetail(event, "a time of day read at " + millisecondsText(reading.milliseconds))};
        if (!std::isfinite(reading.secondsSinceMidnight) || reading.secondsSinceMidnight < 0
            || reading.secondsSinceMidnight >= secondsPerDay)
            throw Refused{RefusalReason::TimeOfDayDrift, eventDetail(event, "a time of day outside the day")};
        checkDrift(event, reading);
        return reading.secondsSinceMidnight;
    }

    bool allRead() const { return m_next == m_log.timeOfDay.size(); }

private:
    // The time of day must run with the log's clock from the first reading on. Across a hidden
    // stretch a page's clock may stand still while the time of day runs on (a phone asleep), so
    // there it may only run ahead, and the readings after it are measured from the first after it.
    void checkDrift(const LoggedEvent& event, const TimeOfDayReading& reading)
    {
        if (!m_anchor) {
            m_anchor = reading;
            return;
        }
        const double expected = m_anchor->secondsSinceMidnight + (reading.milliseconds - m_anchor->milliseconds) / 1000;
        double drift = std::fmod(reading.secondsSinceMidnight - expected, secondsPerDay);
        // Across midnight: the nearest way round.
        if (drift > secondsPerDay / 2)
            drift -= secondsPerDay;
        else if (drift < -secondsPerDay / 2)
            drift += secondsPerDay;
        const double tolerance = m_tolerances.timeOfDayDriftSeconds;
        if (hiddenBetween(m_anchor->milliseconds, reading.milliseconds)) {
            if (drift < -tolerance)
                throw Refused{RefusalReason::TimeOfDayDrift, eventDetail(event, "the time of day went back across a hidden stretch")};
            m_anchor = reading;
            return;
        }
        if (std::fabs(drift) > tolerance)
            throw Refused{RefusalReason::TimeOfDayDrift,
                          eventDetail(event, "the time of day is " + std::to_string(drift) + " s off the log's clock")};
    }

    bool hiddenBetween(double from, double to) const
    {
        for (const HiddenStretch& stretch : m_log.hidden)
            if (stretch.from <= to && stretch.shownAgain.value_or(to) >= from)
                return true;
        return false;
    }

    const GameLog& m_log;
    const ReplayTolerances& m_tolerances;
    const LoggedEvent* m_event = nullptr;
    std::size_t m_next = 0;
    std::optional<TimeOfDayReading> m_anchor;
};

// The replay's result coder: it keeps the text; the code is the server's to make.
class KeptResult : public ResultCoderFactory {
public:
    std::unique_ptr<ResultCoder> create() override { return std::make_unique<Coder>(*this); }

    const std::optional<std::string>& text() const { return m_text; }

private:
    class Coder : public ResultCoder {
    public:
        explicit Coder(KeptResult& kept) : m_kept(kept) {}
        std::string MakeCode(std::string text) override
        {
            m_kept.m_text = std::move(text);
            return "—";
        }

    private:
        KeptResult& m_kept;
    };

    std::optional<std::string> m_text;
};

// A timer as the replay sees it: its interval, and when on the log's clock its next tick is due.
struct TimerDue {
    int interval = 0;
    double due = 0;
};

class Replay {
public:
    Replay(const GameLog& log, const ReplayTolerances& tolerances)
        : m_log(log)
        , m_tolerances(tolerances)
        , m_window(m_record, [this](Timer timer, int milliseconds) { setInterval(timer, milliseconds); })
        , m_players(m_record)
        , m_timeOfDay(log, tolerances)
        , m_random(log.seed)
        , m_core(GameServices{m_window, m_players, m_result, m_timeOfDay, m_random})
    {
        m_record.reserve(4096);
    }

    Verdict run(bool lateUnconfirmed)
    {
        if (lateUnconfirmed)
            addFlag(Flag::LateUnconfirmed);
        try {
            for (const LoggedEvent& event : m_log.events)
                replay(event);
            if (!m_timeOfDay.allRead())
                throw Refused{RefusalReason::TimeOfDayMissing, "the log holds times of day the game never read"};
            finish();
        } catch (const Refused& refused) {
            m_verdict.refusal = refused.reason;
            m_verdict.detail = refused.detail;
        }
        return std::move(m_verdict);
    }

private:
    void replay(const LoggedEvent& logged)
    {
        m_current = &logged;
        m_timeOfDay.enterEvent(logged);
        const Event event = logged.event;
        checkPossible(logged);
        if (event.kind == EventKind::Image1Click && m_gridShownAt) {
            if (logged.milliseconds - *m_gridShownAt < m_tolerances.quickFirstAnswerMilliseconds)
                addFlag(Flag::QuickFirstAnswer);
            m_gridShownAt.reset();
        }
        const bool gridWasShown = m_window.isShown(Control::Frame1);
        try {
            brindova::deliver(m_core, event);
        } catch (const Refused&) {
            throw;
        } catch (const std::exception& fault) {
            throw Refused{RefusalReason::CoreFault, eventDetail(logged, fault.what())};
        } catch (...) {
            throw Refused{RefusalReason::CoreFault, eventDetail(logged, "an unknown fault")};
        }
        if (!gridWasShown && m_window.isShown(Control::Frame1))
            m_gridShownAt = logged.milliseconds;
        if (m_result.text() && !m_overAt)
            m_overAt = logged.milliseconds;
    }

    // Whether a player, or the page's timers, could have made the event then; a tick books its
    // timer's next one, before its handler may set the timer again, as the page's timers do.
    void checkPossible(const LoggedEvent& logged)
    {
        const Event event = logged.event;
        if ((event.kind == EventKind::Load) != (logged.index == 0))
            throw Refused{RefusalReason::ImpossibleEvent,
                          eventDetail(logged, logged.index == 0 ? "the game begins with its load" : "the window loads once")};
        bool possible = true;
        switch (event.kind) {
        case EventKind::Load: return;
        case EventKind::Label4Click: possible = m_window.canClickLabel4(); break;
        case EventKind::Command1Click: possible = m_window.canClickCommand1(); break;
        case EventKind::Image1Click: possible = m_window.canClickImage1(event.index); break;
        case EventKind::MediaPlayer1EndOfStream:
            possible = m_players.canEndStream(Player::MediaPlayer1);
            if (possible)
                m_players.streamEnded(Player::MediaPlayer1);
            break;
        case EventKind::Timer1Tick: checkTick(logged, timer1(event.index)); return;
        case EventKind::Timer2Tick: checkTick(logged, Timer::Timer2); return;
        case EventKind::Timer3Tick: checkTick(logged, Timer::Timer3); return;
        case EventKind::Timer4Tick: checkTick(logged, Timer::Timer4); return;
        case EventKind::Timer5Tick: checkTick(logged, Timer::Timer5); return;
        }
        if (!possible)
            throw Refused{RefusalReason::ImpossibleEvent, eventDetail(logged, "no player could make it then")};
    }

    void checkTick(const LoggedEvent& logged, Timer timer)
    {
        TimerDue& state = m_timers[static_cast<std::size_t>(timer)];
        if (state.interval <= 0)
            throw Refused{RefusalReason::TimerNotRunning, eventDetail(logged, std::string(nameOf(timer)) + " is not running")};
        if (logged.milliseconds < state.due - m_tolerances.earlyTickMilliseconds)
            throw Refused{RefusalReason::EarlyTick, eventDetail(logged, "due at " + millisecondsText(state.due))};
        if (timer == Timer::Timer5 && logged.milliseconds - state.due > m_tolerances.clockBehindMilliseconds)
            addFlag(Flag::ClockBehind);
        state.due += state.interval;
    }

    // The core sets an interval within the handler of the event being replayed: the timer's first
    // tick is due one interval after that event's time.
    void setInterval(Timer timer, int milliseconds)
    {
        TimerDue& state = m_timers[static_cast<std::size_t>(timer)];
        state.interval = milliseconds;
        if (milliseconds > 0)
            state.due = m_current->milliseconds + milliseconds;
    }

    void addFlag(Flag flag)
    {
        if (!m_verdict.flagged(flag))
            m_verdict.flags.push_back(flag);
    }

    void finish()
    {
        if (!m_result.text())
            throw Refused{RefusalReason::NotOver, "the replay did not reach game over"};
        m_verdict.resultText = *m_result.text();
        const std::string& score = m_window.captionOf(Label::trueans);
        std::from_chars(score.data(), score.data() + score.size(), m_verdict.score);
        m_verdict.round = m_core.state().roundNo;
        if (!m_log.result)
            throw Refused{RefusalReason::NotOver, "the log claims no result"};
        if (m_log.result->text != m_verdict.resultText)
            throw Refused{RefusalReason::ResultDiffers,
                          "the log claims \"" + m_log.result->text.substr(0, 64) + "\", the replay made \"" + m_verdict.resultText + "\""};
        // Hidden before game over: while the game ran. A page hidden afterwards (closed, or left in
        // the background to send its log later) played its game in full view.
        for (const HiddenStretch& stretch : m_log.hidden)
            if (stretch.from < *m_overAt)
                addFlag(Flag::TabHidden);
        std::sort(m_verdict.flags.begin(), m_verdict.flags.end());
    }

    const GameLog& m_log;
    const ReplayTolerances& m_tolerances;
    RecordedOperations m_record;
    RecordingWindow m_window;
    RecordingPlayers m_players;
    LoggedTimeOfDay m_timeOfDay;
    MixingRandomSource m_random;
    KeptResult m_result;
    GameCore m_core;

    std::array<TimerDue, timerCount> m_timers{};
    const LoggedEvent* m_current = nullptr;
    std::optional<double> m_gridShownAt;
    std::optional<double> m_overAt;
    Verdict m_verdict;
};

bool hiddenBetween(const GameLog& log, double from, double to)
{
    for (const HiddenStretch& stretch : log.hidden)
        if (stretch.from <= to && stretch.shownAgain.value_or(to) >= from)
            return true;
    return false;
}

std::string reportName(std::size_t at, const ClockReport& report)
{
    return "report " + std::to_string(at) + " (at " + millisecondsText(report.logMilliseconds) + ", "
           + std::to_string(report.events) + " events)";
}

// Each clock report against the log: the events it counted are the log's first ones, with the
// digest it carried, and its time lies between theirs and the next event's; and the log's clock
// ran with the server's. How far the log's clock was behind the server's at a report is the
// session's start before the first event plus the report's way through the network: the same for
// every report but for the network's delay. A clock slowed during play falls further behind at
// each report. Across a hidden stretch a page's clock may stand still (a phone asleep) while the
// server's runs on, so the reports after one are measured among themselves; the stretch itself is
// flagged. Reports that never came refuse nothing: only those that came are held against the log.
std::optional<Refused> checkReports(const GameLog& log, const SessionTiming& timing, const ReplayTolerances& tolerances)
{
    if (timing.reports.empty() || log.events.empty())
        return std::nullopt;
    const double start = log.events.front().milliseconds;
    std::vector<std::size_t> counts;
    counts.reserve(timing.reports.size());
    for (const ClockReport& report : timing.reports)
        counts.push_back(report.events < 0 ? 0 : static_cast<std::size_t>(report.events));
    const std::vector<std::string> digests = eventsDigests(log, counts);
    std::vector<double> behind;
    behind.reserve(timing.reports.size());
    for (std::size_t at = 0; at < timing.reports.size(); ++at) {
        const ClockReport& report = timing.reports[at];
        const double time = report.logMilliseconds;
        if (report.events < 0 || static_cast<std::size_t>(report.events) > log.events.size() || !std::isfinite(time))
            return Refused{RefusalReason::ReportDiffers, reportName(at, report) + ": the log has "
                                                             + std::to_string(log.events.size()) + " events"};
        const auto count = static_cast<std::size_t>(report.events);
        if ((count > 0 && time < log.events[count - 1].milliseconds)
            || (count < log.events.size() && log.events[count].milliseconds < time))
            return Refused{RefusalReason::ReportDiffers, reportName(at, report) + ": not between the log's events"};
        if (report.digest != digests[at])
            return Refused{RefusalReason::ReportDiffers, reportName(at, report) + ": the log's events differ from its digest"};
        const double serverElapsed = static_cast<double>(report.arrivedAt - timing.openedAt);
        const double lag = serverElapsed - (time - start);
        if (lag < -tolerances.clockDisagreementMilliseconds)
            return Refused{RefusalReason::ArrivedTooSoon, reportName(at, report) + " arrived "
                                                              + millisecondsText(serverElapsed) + " after its session opened"};
        behind.push_back(lag);
    }
    // The reports in the order of the log's clock, cut into runs at each hidden stretch.
    std::vector<std::size_t> order(behind.size());
    for (std::size_t at = 0; at < order.size(); ++at)
        order[at] = at;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return timing.reports[a].logMilliseconds < timing.reports[b].logMilliseconds;
    });
    std::size_t runStart = 0;
    while (runStart < order.size()) {
        std::size_t runEnd = runStart + 1;
        while (runEnd < order.size()
               && !hiddenBetween(log, timing.reports[order[runEnd - 1]].logMilliseconds,
                                 timing.reports[order[runEnd]].logMilliseconds))
            ++runEnd;
        double soonest = INFINITY;
        for (std::size_t at = runStart; at < runEnd; ++at)
            soonest = std::min(soonest, behind[order[at]]);
        for (std::size_t at = runStart; at < runEnd; ++at)
            if (behind[order[at]] - soonest > tolerances.reportDelayMilliseconds)
                return Refused{RefusalReason::ClockBehindServer,
                               reportName(order[at], timing.reports[order[at]]) + ": the log's clock "
                                   + millisecondsText(behind[order[at]] - soonest)
                                   + " further behind the server's than at the soonest report"};
        runStart = runEnd;
    }
    return std::nullopt;
}

// Whether the clock reports (all checked) were made up to near the log's last event.
bool reportsCover(const GameLog& log, const SessionTiming& timing, const ReplayTolerances& tolerances)
{
    if (timing.reports.empty() || log.events.empty())
        return false;
    double latest = -INFINITY;
    for (const ClockReport& report : timing.reports)
        latest = std::max(latest, report.logMilliseconds);
    return latest >= log.events.back().milliseconds - tolerances.reportCoverageMilliseconds;
}

// The checks that need no replay: the log's own order, its length against the session's, and the
// clock reports made during play. `lateUnconfirmed` is set for a late log excused only by its page
// hidden after the game.
std::optional<Refused> checkOrderAndSession(const GameLog& log, std::uint64_t sessionSeed, const SessionTiming& timing,
                                            const ReplayTolerances& tolerances, bool& lateUnconfirmed)
{
    if (log.seed != sessionSeed)
        return Refused{RefusalReason::OtherSession, "the log's seed is not the session's"};
    double last = -INFINITY;
    for (std::size_t at = 0; at < log.events.size(); ++at) {
        const LoggedEvent& event = log.events[at];
        const auto kind = static_cast<std::size_t>(event.event.kind);
        if (kind >= eventNames.size() || event.event.index < 0 || event.event.index >= std::max(eventNames[kind].elements, 1))
            return Refused{RefusalReason::WrongShape, "event " + std::to_string(at) + " names no event of the window"};
        if (event.index != static_cast<std::int64_t>(at))
            return Refused{RefusalReason::EventsOutOfSequence,
                           "event " + std::to_string(at) + " has the index " + std::to_string(event.index)};
        if (!std::isfinite(event.milliseconds) || event.milliseconds < last)
            return Refused{RefusalReason::TimesOutOfOrder, eventDetail(event, "its time goes back")};
        last = event.milliseconds;
    }
    last = -INFINITY;
    for (const TimeOfDayReading& reading : log.timeOfDay) {
        if (!std::isfinite(reading.milliseconds) || reading.milliseconds < last)
            return Refused{RefusalReason::TimesOutOfOrder, "a time of day read at " + millisecondsText(reading.milliseconds)
                                                               + " goes back"};
        last = reading.milliseconds;
    }
    last = -INFINITY;
    for (const HiddenStretch& stretch : log.hidden) {
        const double end = stretch.shownAgain.value_or(stretch.from);
        if (!std::isfinite(stretch.from) || !std::isfinite(end) || stretch.from < last || end < stretch.from)
            return Refused{RefusalReason::TimesOutOfOrder, "a hidden stretch from " + millisecondsText(stretch.from) + " goes back"};
        last = end;
    }

    const double length = log.lengthMilliseconds();
    const auto span = static_cast<double>(timing.arrivedAt - timing.openedAt);
    if (length > span + tolerances.clockDisagreementMilliseconds)
        return Refused{RefusalReason::ArrivedTooSoon, "a game of " + millisecondsText(length) + " arrived "
                                                          + millisecondsText(span) + " after its session opened"};
    if (std::optional<Refused> refused = checkReports(log, timing, tolerances))
        return refused;
    if (span > length + tolerances.arrivalAfterGameMilliseconds) {
        // Late: the reports made during play show the game ran in real time up to near its end, so
        // the wait came after it (the network cut, the page closed). Without them only a page
        // hidden after the game explains the wait, and nothing shows the game was not slowed.
        if (reportsCover(log, timing, tolerances))
            return std::nullopt;
        if (log.hidden.empty())
            return Refused{RefusalReason::ArrivedTooLate, "a game of " + millisecondsText(length) + " arrived "
                                                              + millisecondsText(span) + " after its session opened"};
        lateUnconfirmed = true;
    }
    return std::nullopt;
}

} // namespace

Verdict verifyLog(const GameLog& log, std::uint64_t sessionSeed, const SessionTiming& timing, const ReplayTolerances& tolerances)
{
    try {
        bool lateUnconfirmed = false;
        if (std::optional<Refused> refused = checkOrderAndSession(log, sessionSeed, timing, tolerances, lateUnconfirmed)) {
            Verdict verdict;
            verdict.refusal = refused->reason;
            verdict.detail = std::move(refused->detail);
            return verdict;
        }
        return Replay(log, tolerances).run(lateUnconfirmed);
    } catch (const std::exception& fault) {
        // Nothing in a log should come this far (memory aside); whatever does is the core's refusal.
        Verdict verdict;
        verdict.refusal = RefusalReason::CoreFault;
        verdict.detail = fault.what();
        return verdict;
    }
}

Verdict verifyLogText(std::string_view json, std::uint64_t sessionSeed, const SessionTiming& timing, const LogLimits& limits,
                      const ReplayTolerances& tolerances)
{
    const LogReading reading = readGameLog(json, limits);
    if (!reading) {
        Verdict verdict;
        verdict.refusal = reading.reason;
        verdict.detail = reading.detail;
        return verdict;
    }
    return verifyLog(*reading.log, sessionSeed, timing, tolerances);
}

} // namespace brindova::replay
