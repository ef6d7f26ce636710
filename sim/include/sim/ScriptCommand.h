#pragma once

#include "core/GameEvents.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace brindova {

// One command of a trace script: an event of the window, a step of the virtual clock, or a
// request to the tool.
struct ScriptCommand {
    enum class Kind { Event, Wait, State, Clock, FailMakeCode };

    Kind kind = Kind::Event;
    brindova::Event event{};        // Event: one of the table's scripted rows
    std::int64_t milliseconds = 0;  // Wait
    double seconds = 0;             // Clock: seconds since midnight

    bool operator==(const ScriptCommand&) const = default;

    // The command as a script writes it: "click Image1 5", "wait 800", "clock 36000.5".
    std::string text() const;

    static ScriptCommand of(brindova::Event event) { return {Kind::Event, event}; }
    static ScriptCommand wait(std::int64_t ms) { return {Kind::Wait, {}, ms}; }
    static ScriptCommand state() { return {Kind::State}; }
    static ScriptCommand clock(double secondsSinceMidnight) { return {Kind::Clock, {}, 0, secondsSinceMidnight}; }
    static ScriptCommand failMakeCode() { return {Kind::FailMakeCode}; }
};

std::ostream& operator<<(std::ostream& out, const ScriptCommand& command);

} // namespace brindova
