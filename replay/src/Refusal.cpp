/*
 * Maps each refusal reason and each flag of a replayed game log to a fixed row holding its name
 * and an English and a Russian description. Lookup by value indexes a table by the enum's number
 * and throws std::out_of_range past its end. Lookup by name scans the rows and yields none when
 * nothing matches. Both tables follow one pattern, so each table's rows must keep their enum's
 * numeric order, and their names must differ for a name to lead back to exactly one value.
 */
#include "replay/Refusal.h"

#include "replay/Flag.h"

#include <stdexcept>
#include <string>

namespace brindova::replay {

// Row i is what refusalRow returns for the reason numbered i, so a row moved out of the enum's
// order would be handed out for the wrong reason.
const std::array<RefusalRow, refusalReasonCount> refusalRows{{
    {RefusalReason::TooLarge, "too-large", "the log exceeds a limit of size, nesting or count",
     "журнал игры превышает допустимый размер, вложенность или число записей"},
    {RefusalReason::InvalidUtf8, "invalid-utf8", "the log is not valid UTF-8", "журнал игры не в кодировке UTF-8"},
    {RefusalReason::NotJson, "not-json", "the log is not JSON", "журнал игры не в формате JSON"},
    {RefusalReason::WrongShape, "wrong-shape", "the log lacks a field or has one of the wrong kind",
     "в журнале игры нет нужного поля или поле неверного вида"},
    {RefusalReason::OtherSession, "other-session", "the log belongs to another session", "журнал относится к другому сеансу"},
    {RefusalReason::EventsOutOfSequence, "events-out-of-sequence", "an event of the log is missing, repeated or out of order",
     "событие журнала пропущено, повторено или стоит не на своём месте"},
    {RefusalReason::TimesOutOfOrder, "times-out-of-order", "a time in the log goes back", "время в журнале идёт назад"},
    {RefusalReason::ImpossibleEvent, "impossible-event", "an event no player could have made at that moment",
     "событие, которое игрок не мог совершить в тот момент"},
    {RefusalReason::TimerNotRunning, "timer-not-running", "a tick of a timer that was not running",
     "срабатывание таймера, который не был запущен"},
    {RefusalReason::EarlyTick, "early-tick", "a timer ticked before its time", "таймер сработал раньше срока"},
    {RefusalReason::CoreFault, "core-fault", "the game refused an event of the log", "игра отвергла событие журнала"},
    {RefusalReason::TimeOfDayMissing, "time-of-day-missing", "the log's times of day do not match the game's readings",
     "время суток в журнале не совпадает с тем, что читала игра"},
    {RefusalReason::TimeOfDayDrift, "time-of-day-drift", "the time of day does not run with the log's clock",
     "время суток расходится с часами журнала"},
    {RefusalReason::NotOver, "not-over", "the game of the log is not over", "игра в журнале не закончена"},
    {RefusalReason::ResultDiffers, "result-differs", "the result differs from the replay's",
     "результат не совпадает с результатом повтора игры"},
    {RefusalReason::ArrivedTooSoon, "arrived-too-soon", "the game lasted longer than its session",
     "игра длилась дольше, чем её сеанс"},
    {RefusalReason::ArrivedTooLate, "arrived-too-late", "the session lasted far longer than its game",
     "сеанс длился намного дольше, чем игра"},
    {RefusalReason::ReportDiffers, "report-differs", "the log differs from what its page reported during the game",
     "журнал не совпадает с тем, что страница сообщала во время игры"},
    {RefusalReason::ClockBehindServer, "clock-behind-server", "the log's clock fell behind the server's during the game",
     "часы журнала отставали от часов сервера во время игры"},
}};

// Costs one bounds check and one index, with no search, because the row's position is the reason's
// number.
const RefusalRow& refusalRow(RefusalReason reason)
{
    const auto index = static_cast<std::size_t>(reason);
    // A RefusalReason cast from an integer outside the table lands here and throws rather than
    // reading past the array; the message carries that number.
    if (index >= refusalRows.size())
        throw std::out_of_range("no refusal reason has the number " + std::to_string(index));
    return refusalRows[index];
}

std::string_view refusalName(RefusalReason reason)
{
    return refusalRow(reason).name;
}

// The inverse of refusalName: a linear scan in table order, where the first row whose name matches
// wins. Matching is exact and case-sensitive, and an unknown or empty name gives nullopt.
std::optional<RefusalReason> refusalNamed(std::string_view name)
{
    for (const RefusalRow& row : refusalRows)
        if (row.name == name)
            return row.reason;
    return std::nullopt;
}

// Indexed by the Flag's number in the same way as refusalRows, so the same ordering rule holds
// here.
const std::array<FlagRow, flagCount> flagRows{{
    {Flag::QuickFirstAnswer, "quick-first-answer", "a first answer came less than 150 ms after the answer grid appeared",
     "первый ответ дан менее чем через 150 мс после появления картинок"},
    {Flag::TabHidden, "tab-hidden", "the page was hidden during the game", "страница игры была скрыта во время игры"},
    {Flag::ClockBehind, "clock-behind", "the game clock fell far behind the page's clock",
     "часы игры сильно отставали от часов страницы"},
    {Flag::LateUnconfirmed, "late-unconfirmed",
     "the log came late after the page was hidden, and no report made during the game confirms its pace to the end",
     "журнал пришёл поздно после скрытия страницы, и сообщения во время игры не подтверждают её темп до конца"},
}};

// Mirrors refusalRow: it throws std::out_of_range for a Flag whose number has no row.
const FlagRow& flagRow(Flag flag)
{
    const auto index = static_cast<std::size_t>(flag);
    if (index >= flagRows.size())
        throw std::out_of_range("no flag has the number " + std::to_string(index));
    return flagRows[index];
}

std::string_view flagName(Flag flag)
{
    return flagRow(flag).name;
}

// Uses an exact, first-match scan like refusalNamed, and returns nullopt when no row has the name.
std::optional<Flag> flagNamed(std::string_view name)
{
    for (const FlagRow& row : flagRows)
        if (row.name == name)
            return row.flag;
    return std::nullopt;
}

} // namespace brindova::replay
