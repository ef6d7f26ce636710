#include "sim/RecordedOperation.h"

#include "sim/JsonText.h"

#include <ostream>
#include <utility>

namespace brindova {

namespace recorded {

namespace {

RecordedOperation make(RecordedOperation::Kind kind, std::string target, std::string text = {}, std::int64_t number = 0)
{
    return RecordedOperation{kind, std::move(target), std::move(text), number};
}

} // namespace

RecordedOperation show(std::string control) { return make(RecordedOperation::Kind::Show, std::move(control)); }
RecordedOperation hide(std::string control) { return make(RecordedOperation::Kind::Hide, std::move(control)); }

RecordedOperation caption(std::string label, std::string text)
{
    return make(RecordedOperation::Kind::Caption, std::move(label), std::move(text));
}

RecordedOperation text(std::string textBox, std::string text)
{
    return make(RecordedOperation::Kind::Text, std::move(textBox), std::move(text));
}

RecordedOperation picture(int figureBox, int pictureArray, int element)
{
    return make(RecordedOperation::Kind::Picture, "figure(" + std::to_string(figureBox) + ")",
                "Picture" + std::to_string(pictureArray) + "(" + std::to_string(element) + ")");
}

RecordedOperation interval(std::string timer, std::int64_t milliseconds)
{
    return make(RecordedOperation::Kind::Interval, std::move(timer), {}, milliseconds);
}

RecordedOperation play(std::string player, std::string fileName)
{
    return make(RecordedOperation::Kind::Play, std::move(player), std::move(fileName));
}

RecordedOperation stop(std::string player) { return make(RecordedOperation::Kind::Stop, std::move(player)); }

RecordedOperation fileName(std::string player, std::string fileName)
{
    return make(RecordedOperation::Kind::FileName, std::move(player), std::move(fileName));
}

RecordedOperation repeat(std::string player, std::int64_t count)
{
    return make(RecordedOperation::Kind::Repeat, std::move(player), {}, count);
}

} // namespace recorded

std::string traceText(const RecordedOperation& operation)
{
    using Kind = RecordedOperation::Kind;
    const std::string& target = operation.target;
    switch (operation.kind) {
    case Kind::Show: return "show " + target;
    case Kind::Hide: return "hide " + target;
    case Kind::Caption: return "caption " + target + " " + jsonQuoted(operation.text);
    case Kind::Text: return "text " + target + " " + jsonQuoted(operation.text);
    case Kind::Picture: return "picture " + target + " " + operation.text;
    case Kind::Interval: return "interval " + target + " " + std::to_string(operation.number);
    case Kind::Play: return "play " + target + " " + jsonQuoted(operation.text);
    case Kind::Stop: return "stop " + target;
    case Kind::FileName: return "filename " + target + " " + jsonQuoted(operation.text);
    case Kind::Repeat: return "repeat " + target + " " + std::to_string(operation.number);
    }
    return "unknown operation on " + target;
}

std::ostream& operator<<(std::ostream& out, const RecordedOperation& operation)
{
    return out << traceText(operation);
}

} // namespace brindova
