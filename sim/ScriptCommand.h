#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace brindova {

// One command of a trace script: an event of the window, a step of the virtual clock, or a
// request to the tool.
struct ScriptCommand {
    enum class Kind { Load, ClickLabel4, ClickCommand1, ClickImage1, EndMediaPlayer1, Wait, State, Clock, FailMakeCode };

    Kind kind = Kind::Load;
    int image = 0;                  // ClickImage1: 0..15
    std::int64_t milliseconds = 0;  // Wait
    double seconds = 0;             // Clock: seconds since midnight

    bool operator==(const ScriptCommand&) const = default;

    // The command as a script writes it: "click Image1 5", "wait 800", "clock 36000.5".
    std::string text() const;

    static ScriptCommand load() { return {Kind::Load}; }
    static ScriptCommand clickLabel4() { return {Kind::ClickLabel4}; }
    static ScriptCommand clickCommand1() { return {Kind::ClickCommand1}; }
    static ScriptCommand clickImage1(int index) { return {Kind::ClickImage1, index}; }
    static ScriptCommand endMediaPlayer1() { return {Kind::EndMediaPlayer1}; }
    static ScriptCommand wait(std::int64_t ms) { return {Kind::Wait, 0, ms}; }
    static ScriptCommand state() { return {Kind::State}; }
    static ScriptCommand clock(double secondsSinceMidnight) { return {Kind::Clock, 0, 0, secondsSinceMidnight}; }
    static ScriptCommand failMakeCode() { return {Kind::FailMakeCode}; }
};

std::ostream& operator<<(std::ostream& out, const ScriptCommand& command);

} // namespace brindova
