#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace brindova::resultcoder {

// The date of play travels as a day number of 15 bits: 1 is 2024-01-01, the last one falls in
// 2113. 0 stands for a date outside that span, as a machine with its clock far off would give.
inline constexpr int dayNumberBits = 15;

std::uint16_t dayNumberOf(std::chrono::sys_days day);
std::optional<std::chrono::year_month_day> dateOfDayNumber(std::uint16_t dayNumber);

} // namespace brindova::resultcoder
