#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brindova::replay {

// What a verified result shows that a human could still have done, kept beside the result for the
// collector to judge. Stable machine names as with RefusalReason.
enum class Flag {
    QuickFirstAnswer,  // "quick-first-answer": a round's first answer came less than 150 ms after its answer grid appeared
    TabHidden,         // "tab-hidden": the page was hidden while the game ran
    ClockBehind,       // "clock-behind": the game clock's ticks came far behind the page's clock
    LateUnconfirmed,   // "late-unconfirmed": the log came late, excused by the page hidden after the game, and no clock report confirms its pace to the end
};
inline constexpr int flagCount = 4;

struct FlagRow {
    Flag flag;
    std::string_view name;
    std::string_view english;
    std::string_view russian;
};

extern const std::array<FlagRow, flagCount> flagRows;

const FlagRow& flagRow(Flag flag);
std::string_view flagName(Flag flag);
std::optional<Flag> flagNamed(std::string_view name);

} // namespace brindova::replay
