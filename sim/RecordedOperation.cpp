/*
 * Builds RecordedOperation values for tests and turns any operation into the one line a trace
 * shows for it. Every factory in recorded goes through make, which casts the enum or index target
 * to a byte; Picture and Reseed then set their own extra field. appendTraceText writes the verb,
 * then the target name from appendTarget, then the argument that kind carries: quoted text, the
 * picture source, or a number. Reseed skips the target and writes its seconds instead. traceText,
 * targetName and the stream operator only wrap these appenders in a fresh string.
 */
#include "sim/RecordedOperation.h"

#include "core/Portable.h"

#include "sim/JsonText.h"

#include <charconv>
#include <ostream>
#include <utility>

namespace brindova {

namespace recorded {

namespace {

using Kind = RecordedOperation::Kind;

// Every target, whether a Control, Label, Timer, Player or plain int, ends up as one byte.
template <class Target>
RecordedOperation make(Kind kind, Target target, std::int32_t number = 0, std::string text = {})
{
    RecordedOperation operation;
    operation.kind = kind;
    operation.target = static_cast<std::uint8_t>(target);
    operation.number = number;
    operation.text = std::move(text);
    return operation;
}

} // namespace

RecordedOperation show(Control control) { return make(Kind::Show, control); }
RecordedOperation hide(Control control) { return make(Kind::Hide, control); }
RecordedOperation caption(Label label, std::string text) { return make(Kind::Caption, label, 0, std::move(text)); }
RecordedOperation text(std::string text) { return make(Kind::Text, Control::Text1, 0, std::move(text)); }

RecordedOperation picture(int figureBox, int pictureArray, int element)
{
    // The figure box becomes the target and the picture array the number; the element has no place
    // in make, so it is set after.
    RecordedOperation operation = make(Kind::Picture, figureBox, pictureArray);
    operation.element = element;
    return operation;
}

RecordedOperation interval(Timer timer, int milliseconds) { return make(Kind::Interval, timer, milliseconds); }
RecordedOperation play(Player player, std::string fileName) { return make(Kind::Play, player, 0, std::move(fileName)); }
RecordedOperation stop(Player player) { return make(Kind::Stop, player); }

RecordedOperation fileName(Player player, std::string fileName)
{
    return make(Kind::FileName, player, 0, std::move(fileName));
}

RecordedOperation repeat(Player player, std::int32_t count) { return make(Kind::Repeat, player, count); }

RecordedOperation reseed(float secondsSinceMidnight)
{
    // Reseed has no target; its seconds go in their own field.
    RecordedOperation operation = make(Kind::Reseed, 0);
    operation.seconds = secondsSinceMidnight;
    return operation;
}

} // namespace recorded

namespace {

void appendNumber(std::string& out, std::int64_t number)
{
    // Twenty-four bytes hold any int64 in decimal (at most 19 digits and a sign), so to_chars
    // cannot run out of room here.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

void appendTarget(std::string& out, const RecordedOperation& operation)
{
    using Kind = RecordedOperation::Kind;
    switch (operation.kind) {
    case Kind::Show:
    case Kind::Hide:
    case Kind::Text: out += nameOf(operation.control()); return;
    case Kind::Caption: out += nameOf(operation.label()); return;
    case Kind::Interval: out += nameOf(operation.timer()); return;
    case Kind::Play:
    case Kind::Stop:
    case Kind::FileName:
    case Kind::Repeat: out += nameOf(operation.player()); return;
    case Kind::Picture:
        // A figure box prints from its raw target byte: box 3 gives "figure(3)".
        out += "figure(";
        appendNumber(out, operation.target);
        out += ')';
        return;
    case Kind::Reseed: return;
    }
}

std::string_view verbOf(RecordedOperation::Kind kind)
{
    using Kind = RecordedOperation::Kind;
    switch (kind) {
    case Kind::Show: return "show ";
    case Kind::Hide: return "hide ";
    case Kind::Caption: return "caption ";
    case Kind::Text: return "text ";
    case Kind::Picture: return "picture ";
    case Kind::Interval: return "interval ";
    case Kind::Play: return "play ";
    case Kind::Stop: return "stop ";
    case Kind::FileName: return "filename ";
    case Kind::Repeat: return "repeat ";
    case Kind::Reseed: return "reseed ";
    }
    // Reached only for a kind value outside the enumerators.
    return "unknown ";
}

} // namespace

std::string targetName(const RecordedOperation& operation)
{
    std::string name;
    appendTarget(name, operation);
    return name;
}

void appendTraceText(std::string& out, const RecordedOperation& operation)
{
    using Kind = RecordedOperation::Kind;
    out += verbOf(operation.kind);
    // Reseed has no target, so the line is just the verb and the seconds, formatted by reseedText.
    if (operation.kind == Kind::Reseed) {
        out += reseedText(operation.seconds);
        return;
    }
    appendTarget(out, operation);
    switch (operation.kind) {
    case Kind::Caption:
    case Kind::Text:
    case Kind::Play:
    case Kind::FileName:
        out += ' ';
        // jsonQuoted keeps empty text visible as "" and escapes quotes and control characters, so
        // the text cannot run into the next field.
        out += jsonQuoted(operation.text);
        return;
    case Kind::Picture:
        // Box 3 showing element 4 of array 7 reads "picture figure(3) Picture7(4)".
        out += " Picture";
        appendNumber(out, operation.number);
        out += '(';
        appendNumber(out, operation.element);
        out += ')';
        return;
    case Kind::Interval:
    case Kind::Repeat:
        out += ' ';
        appendNumber(out, operation.number);
        return;
    case Kind::Show:
    case Kind::Hide:
    case Kind::Stop:
    case Kind::Reseed: return;
    }
}

std::string traceText(const RecordedOperation& operation)
{
    std::string text;
    appendTraceText(text, operation);
    return text;
}

std::string reseedText(float secondsSinceMidnight)
{
    // The seconds are printed with shortestFixed, the same formatting ScriptCommand uses for the
    // seconds of a clock command.
    return shortestFixed(secondsSinceMidnight);
}

std::ostream& operator<<(std::ostream& out, const RecordedOperation& operation)
{
    // Lets test frameworks print an operation as its trace line.
    return out << traceText(operation);
}

} // namespace brindova
