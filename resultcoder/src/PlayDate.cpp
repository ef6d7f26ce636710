/*
 * Turns a calendar day into a day number counted from dayZero, and a day number back into a date,
 * with 0 kept for days outside the range.
 */
#include "PlayDate.h"

namespace brindova::resultcoder {

namespace {

constexpr std::chrono::sys_days dayZero = std::chrono::year{2023} / std::chrono::December / 31;
constexpr int largestDayNumber = (1 << dayNumberBits) - 1;

} // namespace

std::uint16_t dayNumberOf(std::chrono::sys_days day)
{
    // The day after dayZero gives 1. dayZero itself, any earlier day, and any day more than 32767
    // days later all give 0.
    const auto number = (day - dayZero).count();
    if (number < 1 || number > largestDayNumber)
        return 0;
    return static_cast<std::uint16_t>(number);
}

std::optional<std::chrono::year_month_day> dateOfDayNumber(std::uint16_t dayNumber)
{
    if (dayNumber == 0 || dayNumber > largestDayNumber)
        return std::nullopt;
    return std::chrono::year_month_day{dayZero + std::chrono::days{dayNumber}};
}

} // namespace brindova::resultcoder
