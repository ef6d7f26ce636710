/*
 * Converts between the Timer enum and the six Timer1 slots, and gives each control, label, timer
 * and player the name used in messages. Each name table follows the order of its enum. Its .at
 * throws std::out_of_range for a value past the end.
 */
#include "core/Controls.h"

#include "core/FigureCode.h"
#include "core/InternalFault.h"

#include <array>

namespace brindova {

Timer timer1(int slot)
{
    // Slot 2 gives Timer1_0 + 2, that is Timer1_2. A slot outside 0 .. slotCount - 1 throws
    // InternalFault.
    return static_cast<Timer>(static_cast<int>(Timer::Timer1_0) + checkedIndex(slot, slotCount, "Timer1 index"));
}

std::optional<int> timer1Slot(Timer timer)
{
    const int index = static_cast<int>(timer);
    // The Timer1 entries come first in the enum, as the name table shows, so their value is the
    // slot itself. Timer2 and later give nothing.
    if (index <= static_cast<int>(Timer::Timer1_5))
        return index;
    return std::nullopt;
}

std::string_view nameOf(Control control)
{
    static constexpr std::array<std::string_view, controlCount> names{
        "Frame1", "Frame3", "Command1", "Label1", "Label2", "Label3",
        "Label4", "trueans", "Shape1", "Shape2", "Text1", "MediaPlayer1",
    };
    return names.at(static_cast<std::size_t>(control));
}

std::string_view nameOf(Label label)
{
    static constexpr std::array<std::string_view, labelCount> names{"Label1", "Label2", "Label3", "trueans"};
    return names.at(static_cast<std::size_t>(label));
}

std::string_view nameOf(Timer timer)
{
    static constexpr std::array<std::string_view, timerCount> names{
        "Timer1(0)", "Timer1(1)", "Timer1(2)", "Timer1(3)", "Timer1(4)",
        "Timer1(5)", "Timer2", "Timer3", "Timer4", "Timer5",
    };
    return names.at(static_cast<std::size_t>(timer));
}

std::string_view nameOf(Player player)
{
    static constexpr std::array<std::string_view, playerCount> names{"MediaPlayer1", "mp", "mp2"};
    return names.at(static_cast<std::size_t>(player));
}

} // namespace brindova
