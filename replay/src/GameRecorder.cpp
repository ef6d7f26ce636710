/*
 * Records a game as it plays, into a log that a replay can check. Each event delivered through the
 * recorder is appended with its index and the injected clock's time before the game handles it.
 * Wrappers around the time-of-day source and the result-coder factory write each reading and the
 * claimed result straight into the same log, so the coders they hand out hold a reference to the
 * recorder and must not outlive it. Changes of visibility are noted as hidden stretches.
 */
#include "replay/GameRecorder.h"

#include "replay/GameLogJson.h"

#include <utility>

namespace brindova::replay {

// Each reading goes into the log with the event it was read in and the clock's time.
class GameRecorder::LoggedTimeOfDay : public TimeOfDay {
public:
    LoggedTimeOfDay(GameRecorder& recorder, TimeOfDay& inner) : m_recorder(recorder), m_inner(inner) {}

    double secondsSinceMidnight() override
    {
        const double seconds = m_inner.secondsSinceMidnight();
        GameLog& log = m_recorder.m_log;
        // Because deliver logs an event before handing it to the game, the last logged event is
        // the one whose handler made this reading; a reading before any event is tagged 0.
        const std::int64_t event = log.events.empty() ? 0 : log.events.back().index;
        log.timeOfDay.push_back({event, m_recorder.m_clock(), seconds});
        return seconds;
    }

private:
    GameRecorder& m_recorder;
    TimeOfDay& m_inner;
};

// The coders of the wrapped factory; the text each is given and the code it makes go into the log.
class GameRecorder::LoggedResultCoders : public ResultCoderFactory {
public:
    LoggedResultCoders(GameRecorder& recorder, ResultCoderFactory& inner) : m_recorder(recorder), m_inner(inner) {}

    std::unique_ptr<ResultCoder> create() override
    {
        // A null coder is passed back unwrapped, so nothing it would make is logged.
        std::unique_ptr<ResultCoder> coder = m_inner.create();
        if (!coder)
            return coder;
        return std::make_unique<Coder>(m_recorder, std::move(coder));
    }

private:
    class Coder : public ResultCoder {
    public:
        Coder(GameRecorder& recorder, std::unique_ptr<ResultCoder> inner) : m_recorder(recorder), m_inner(std::move(inner)) {}

        std::string MakeCode(std::string text) override
        {
            // Copied first because the text is moved into the inner coder; each call overwrites
            // the logged result, so the last one wins.
            const std::string given = text;
            std::string code = m_inner->MakeCode(std::move(text));
            m_recorder.m_log.result = ClaimedResult{given, code};
            return code;
        }

    private:
        GameRecorder& m_recorder;
        std::unique_ptr<ResultCoder> m_inner;
    };

    GameRecorder& m_recorder;
    ResultCoderFactory& m_inner;
};

GameRecorder::GameRecorder(std::uint64_t seed, TimeOfDay& timeOfDay, ResultCoderFactory& resultCoders, Clock clock)
    : m_clock(std::move(clock))
    , m_timeOfDay(std::make_unique<LoggedTimeOfDay>(*this, timeOfDay))
    , m_resultCoders(std::make_unique<LoggedResultCoders>(*this, resultCoders))
{
    m_log.seed = seed;
    // Room for a whole game, so the log does not grow while it plays.
    m_log.events.reserve(4096);
    m_log.timeOfDay.reserve(512);
}

GameRecorder::~GameRecorder() = default;

TimeOfDay& GameRecorder::timeOfDay()
{
    return *m_timeOfDay;
}

ResultCoderFactory& GameRecorder::resultCoders()
{
    return *m_resultCoders;
}

void GameRecorder::deliver(GameEvents& game, Event event)
{
    // The index is the event's position, so indices run 0, 1, 2 with no gaps.
    const auto index = static_cast<std::int64_t>(m_log.events.size());
    m_log.events.push_back({index, event, m_clock()});
    brindova::deliver(game, event);
}

GameRecorder::Checkpoint GameRecorder::checkpoint() const
{
    // Pairs the clock's time with the event count and the text of exactly those events.
    return {m_clock(), static_cast<std::int64_t>(m_log.events.size()), eventsText(m_log, m_log.events.size())};
}

void GameRecorder::noteHidden(bool hidden)
{
    // A repeated report of the same state is ignored, so a stretch is never opened twice or closed
    // twice.
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    const double now = m_clock();
    if (hidden)
        m_log.hidden.push_back({now, std::nullopt});
    else if (!m_log.hidden.empty())
        m_log.hidden.back().shownAgain = now;
}

} // namespace brindova::replay
