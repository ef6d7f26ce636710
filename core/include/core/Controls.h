#pragma once

#include <optional>
#include <string_view>

namespace brindova {

// The controls of the window that the game shows and hides.
enum class Control {
    Frame1,        // the answer grid: the sixteen answer images Image1(0..15)
    Frame3,        // the panel over the play area: the intro, then the result
    Command1,      // the Question button, shown once a row of figures has opened
    Label1,        // the question text
    Label2,        // the seconds left of the game
    Label3,        // the countdown before the game, 4 to 1
    Label4,        // "SKIP", on the intro
    trueans,       // the score: the rounds won
    Shape1,        // the rectangle behind the score
    Shape2,        // the circle behind the seconds left
    Text1,         // the result code, at game over
    MediaPlayer1,  // the intro video
};
inline constexpr int controlCount = 12;

// The labels whose captions the game reads and writes.
enum class Label {
    Label1,   // the question text
    Label2,   // the seconds left of the game
    Label3,   // the countdown before the game, 4 to 1
    trueans,  // the score: the rounds won, read back for the result text
};
inline constexpr int labelCount = 4;

// The ten interval timers: one per figure slot for the reveal, then the four single ones.
enum class Timer {
    Timer1_0,  // Timer1(0..5): the frames of the figure in that slot opening; the first slot
    Timer1_1,  // the second slot's figure opening
    Timer1_2,  // the third slot's
    Timer1_3,  // the fourth slot's
    Timer1_4,  // the fifth slot's, in rounds of five figures or more
    Timer1_5,  // the sixth slot's, in rounds of six figures
    Timer2,    // the frames of the row closing, after the Question button
    Timer3,    // the pause after an answer, before the next round
    Timer4,    // the countdown before the game
    Timer5,    // the game clock, once a second
};
inline constexpr int timerCount = 10;
// The longest interval a timer takes, in milliseconds: every window's timers refuse a longer one.
inline constexpr int maxTimerInterval = 65535;

// The three media players.
enum class Player {
    MediaPlayer1,  // the intro video
    mp,            // the short sounds: the start, right and wrong answers, the time-out
    mp2,           // the heartbeat under the game, looping
};
inline constexpr int playerCount = 3;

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
