#pragma once

#include "core/Controls.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace brindova {

// One thing the game did to one of its services (the window, the players, the random source),
// kept small and structured: naming and quoting wait until a trace or a failing test needs the
// text.
struct RecordedOperation {
    enum class Kind : std::uint8_t { Show, Hide, Caption, Text, Picture, Interval, Play, Stop, FileName, Repeat, Reseed };

    Kind kind = Kind::Show;
    // The Control, Label, Timer or Player by its number, or the figure box of a picture.
    std::uint8_t target = 0;
    // The interval in milliseconds, the repeat count, or the store array Picture<number> of a picture.
    std::int32_t number = 0;
    // The element of the store array of a picture.
    std::int32_t element = 0;
    // The seconds since midnight of a reseed.
    float seconds = 0;
    // The caption, the text or the file name.
    std::string text;

    Control control() const { return static_cast<Control>(target); }
    Label label() const { return static_cast<Label>(target); }
    Timer timer() const { return static_cast<Timer>(target); }
    Player player() const { return static_cast<Player>(target); }

    bool operator==(const RecordedOperation&) const = default;
};

// Readable records for tests: show(Control::Frame1), interval(Timer::Timer3, 800),
// play(Player::mp, "correct.mp3").
namespace recorded {
RecordedOperation show(Control control);
RecordedOperation hide(Control control);
RecordedOperation caption(Label label, std::string text);
// The text of the result box Text1.
RecordedOperation text(std::string text);
RecordedOperation picture(int figureBox, int pictureArray, int element);
RecordedOperation interval(Timer timer, int milliseconds);
RecordedOperation play(Player player, std::string fileName);
RecordedOperation stop(Player player);
RecordedOperation fileName(Player player, std::string fileName);
RecordedOperation repeat(Player player, std::int32_t count);
RecordedOperation reseed(float secondsSinceMidnight);
} // namespace recorded

// The name of what the operation acted on: "Frame1", "Label2", "figure(3)", "Timer1(0)", "mp2",
// "Text1"; empty for a reseed.
std::string targetName(const RecordedOperation& operation);

// The operation as a trace shows it, without the time: `interval Timer3 800`, `caption Label1 ""`,
// `reseed 36000.5`.
std::string traceText(const RecordedOperation& operation);
// The same, appended to `out`.
void appendTraceText(std::string& out, const RecordedOperation& operation);

// The seconds of a reseed in their shortest form that reads back as the same single-precision
// value, without an exponent: "36000", "36000.504".
std::string reseedText(float secondsSinceMidnight);

// Lets GoogleTest print records when an expectation fails.
std::ostream& operator<<(std::ostream& out, const RecordedOperation& operation);

} // namespace brindova
