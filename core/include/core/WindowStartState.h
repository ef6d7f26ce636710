#pragma once

#include "Controls.h"

#include <array>
#include <string_view>

namespace brindova {

// The window as it is created, before the load event: the intro panel with the video and the
// skip label over the countdown digit, everything else of the game hidden. The game reads the
// captions back, so the real window and every substitute start from this one table.
inline constexpr std::array<Control, 4> controlsShownAtStart{
    Control::Frame3, Control::MediaPlayer1, Control::Label3, Control::Label4};

// The caption of each Label at start, in the order of the enum.
inline constexpr std::array<std::string_view, 4> captionsAtStart{
    "Назовите цвет третьей и форму пятой фигур.",  // Label1
    "90",                                          // Label2
    "4",                                           // Label3
    "0",                                           // trueans
};

inline constexpr std::string_view text1AtStart = "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww";

constexpr bool shownAtStart(Control control)
{
    for (Control shown : controlsShownAtStart) {
        if (shown == control)
            return true;
    }
    return false;
}

constexpr std::string_view captionAtStart(Label label)
{
    return captionsAtStart[static_cast<std::size_t>(label)];
}

} // namespace brindova
