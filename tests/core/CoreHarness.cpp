#include "CoreHarness.h"

#include <stdexcept>

namespace brindova::testing {

namespace {

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

OperationLog::OperationLog()
    : captions{{Label::Label1, "Назовите цвет третьей и форму пятой фигур."},
               {Label::Label2, "90"},
               {Label::Label3, "4"},
               {Label::trueans, "0"}}
{
}

void OperationLog::setVisible(Control control, bool shown)
{
    record((shown ? "show " : "hide ") + std::string(nameOf(control)));
}

std::string OperationLog::caption(Label label)
{
    return captions.at(label);
}

void OperationLog::setCaption(Label label, const std::string& text)
{
    captions[label] = text;
    record("caption " + std::string(nameOf(label)) + " " + quoted(text));
}

void OperationLog::setText(const std::string& text)
{
    text1 = text;
    record("text Text1 " + quoted(text));
}

void OperationLog::copyPicture(int figureBox, int pictureArray, int element)
{
    record("picture figure(" + std::to_string(figureBox) + ") Picture" + std::to_string(pictureArray) + "(" +
           std::to_string(element) + ")");
}

void OperationLog::setInterval(Timer timer, int milliseconds)
{
    record("interval " + std::string(nameOf(timer)) + " " + std::to_string(milliseconds));
}

void OperationLog::openAndPlay(Player player, const std::string& fileName)
{
    record("play " + std::string(nameOf(player)) + " " + fileName);
}

void OperationLog::stop(Player player)
{
    record("stop " + std::string(nameOf(player)));
}

void OperationLog::setFileName(Player player, const std::string& fileName)
{
    record("filename " + std::string(nameOf(player)) + " " + quoted(fileName));
}

void OperationLog::setRepeatCount(Player player, std::int32_t count)
{
    record("repeat " + std::string(nameOf(player)) + " " + std::to_string(count));
}

void ScriptedRandom::feed(std::initializer_list<std::pair<int, int>> draws)
{
    // The middle of the value's share of [0, 1) picks it for that n.
    for (const auto& [value, n] : draws)
        m_values.push_back((value + 0.5) / n);
}

double ScriptedRandom::nextUniform()
{
    if (m_values.empty())
        throw std::logic_error("the test scripted too few draws");
    const double value = m_values.front();
    m_values.pop_front();
    return value;
}

void ScriptedRandom::reseed(float)
{
    m_log.record("reseed");
}

std::unique_ptr<ResultCoder> RecordingCoderFactory::create()
{
    class Coder : public ResultCoder {
    public:
        explicit Coder(RecordingCoderFactory& factory) : m_factory(factory) {}
        std::string MakeCode(std::string text) override
        {
            if (m_factory.fail)
                throw std::runtime_error("the result coder failed");
            m_factory.texts.push_back(text);
            return "code of " + text;
        }

    private:
        RecordingCoderFactory& m_factory;
    };
    return std::make_unique<Coder>(*this);
}

std::vector<std::string> CoreHarness::takeLines()
{
    return std::exchange(log.lines, {});
}

} // namespace brindova::testing
