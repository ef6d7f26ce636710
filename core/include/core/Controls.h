#pragma once

#include <optional>
#include <string_view>

namespace brindova {

// The controls of the window that the game shows and hides.
enum class Control {
    Frame1,
    Frame3,
    Command1,
    Label1,
    Label2,
    Label3,
    Label4,
    trueans,
    Shape1,
    Shape2,
    Text1,
    MediaPlayer1,
};

// The labels whose captions the game reads and writes.
enum class Label { Label1, Label2, Label3, trueans };

// The ten interval timers: one per figure slot for the reveal, then the four single ones.
enum class Timer {
    Timer1_0,
    Timer1_1,
    Timer1_2,
    Timer1_3,
    Timer1_4,
    Timer1_5,
    Timer2,
    Timer3,
    Timer4,
    Timer5,
};
inline constexpr int timerCount = 10;

// The three media players.
enum class Player { MediaPlayer1, mp, mp2 };

// Timer1(slot); throws InternalFault for a slot outside 0..5.
Timer timer1(int slot);
// The slot of a Timer1 element, or nothing for the single timers.
std::optional<int> timer1Slot(Timer timer);

// The names the controls go by, arrays with their index: "Frame3", "Timer1(3)", "mp2".
std::string_view nameOf(Control control);
std::string_view nameOf(Label label);
std::string_view nameOf(Timer timer);
std::string_view nameOf(Player player);

} // namespace brindova
