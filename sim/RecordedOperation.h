#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace brindova {

// One thing the game did to its window or its players, as the substitute window saw it.
struct RecordedOperation {
    enum class Kind { Show, Hide, Caption, Text, Picture, Interval, Play, Stop, FileName, Repeat };

    Kind kind = Kind::Show;
    // The control, timer or player by its name: "Frame1", "Label2", "figure(3)", "Timer1(0)", "mp2".
    std::string target;
    // The caption, the text, the file name, or the store element a picture came from ("Picture7(4)").
    std::string text;
    // The interval in milliseconds, or the repeat count.
    std::int64_t number = 0;

    bool operator==(const RecordedOperation&) const = default;
};

// Readable records for tests: show("Frame1"), interval("Timer3", 800), play("mp", "correct.mp3").
namespace recorded {
RecordedOperation show(std::string control);
RecordedOperation hide(std::string control);
RecordedOperation caption(std::string label, std::string text);
RecordedOperation text(std::string textBox, std::string text);
RecordedOperation picture(int figureBox, int pictureArray, int element);
RecordedOperation interval(std::string timer, std::int64_t milliseconds);
RecordedOperation play(std::string player, std::string fileName);
RecordedOperation stop(std::string player);
RecordedOperation fileName(std::string player, std::string fileName);
RecordedOperation repeat(std::string player, std::int64_t count);
} // namespace recorded

// The operation as a trace shows it, without the time: `interval Timer3 800`, `caption Label1 ""`.
std::string traceText(const RecordedOperation& operation);

// Lets GoogleTest print records when an expectation fails.
std::ostream& operator<<(std::ostream& out, const RecordedOperation& operation);

} // namespace brindova
