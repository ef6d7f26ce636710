#include "sim/RecordingWindow.h"

#include "sim/VirtualTimers.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace brindova {

namespace {

constexpr int answerImageCount = figureCodeCount;
constexpr int pictureArrayCount = figureCodeCount;

std::size_t at(Control control) { return static_cast<std::size_t>(control); }
std::size_t at(Label label) { return static_cast<std::size_t>(label); }
std::size_t at(Timer timer) { return static_cast<std::size_t>(timer); }
std::size_t at(Player player) { return static_cast<std::size_t>(player); }

void requireRange(int value, int first, int last, const char* what)
{
    if (value < first || value > last)
        throw std::out_of_range(std::string(what) + " " + std::to_string(value) + " is outside "
                                + std::to_string(first) + ".." + std::to_string(last));
}

std::string figureName(int figureBox)
{
    return "figure(" + std::to_string(figureBox) + ")";
}

} // namespace

RecordingWindow::RecordingWindow(VirtualTimers* timers)
    : m_timers(timers)
    , m_text1(32, 'w')
{
    // The window as it is created: the intro panel with the video and the skip label over the
    // countdown digit; everything else of the game hidden.
    for (Control control : {Control::Frame3, Control::MediaPlayer1, Control::Label3, Control::Label4})
        m_shown[at(control)] = true;
    m_captions[at(Label::Label1)] = "Назовите цвет третьей и форму пятой фигур.";
    m_captions[at(Label::Label2)] = "90";
    m_captions[at(Label::Label3)] = "4";
    m_captions[at(Label::trueans)] = "0";
}

void RecordingWindow::setVisible(Control control, bool shown)
{
    m_shown.at(at(control)) = shown;
    record(shown ? recorded::show(std::string(nameOf(control))) : recorded::hide(std::string(nameOf(control))));
}

std::string RecordingWindow::caption(Label label)
{
    return m_captions.at(at(label));
}

void RecordingWindow::setCaption(Label label, const std::string& text)
{
    m_captions.at(at(label)) = text;
    record(recorded::caption(std::string(nameOf(label)), text));
}

void RecordingWindow::setText(const std::string& text)
{
    m_text1 = text;
    record(recorded::text("Text1", text));
}

void RecordingWindow::copyPicture(int figureBox, int pictureArray, int element)
{
    requireRange(figureBox, 0, slotCount - 1, "figure box");
    requireRange(pictureArray, 1, pictureArrayCount, "picture store array");
    requireRange(element, 0, frameCount - 1, "picture store element");
    m_figurePictures[static_cast<std::size_t>(figureBox)] = PictureElement{pictureArray, element};
    record(recorded::picture(figureBox, pictureArray, element));
}

void RecordingWindow::setInterval(Timer timer, int milliseconds)
{
    if (milliseconds < 0)
        throw std::out_of_range("negative interval " + std::to_string(milliseconds) + " for " + std::string(nameOf(timer)));
    m_intervals.at(at(timer)) = milliseconds;
    if (m_timers)
        m_timers->setInterval(timer, milliseconds);
    record(recorded::interval(std::string(nameOf(timer)), milliseconds));
}

void RecordingWindow::openAndPlay(Player player, const std::string& fileName)
{
    PlayerState& state = playerState(player);
    state.fileName = fileName;
    state.playing = true;
    record(recorded::play(std::string(nameOf(player)), fileName));
}

void RecordingWindow::stop(Player player)
{
    playerState(player).playing = false;
    record(recorded::stop(std::string(nameOf(player))));
}

void RecordingWindow::setFileName(Player player, const std::string& fileName)
{
    PlayerState& state = playerState(player);
    state.fileName = fileName;
    // The players start a file as soon as it is opened; an empty name releases the file.
    state.playing = !fileName.empty();
    record(recorded::fileName(std::string(nameOf(player)), fileName));
}

void RecordingWindow::setRepeatCount(Player player, std::int32_t count)
{
    playerState(player).repeatCount = count;
    record(recorded::repeat(std::string(nameOf(player)), count));
}

void RecordingWindow::setListener(Listener listener)
{
    m_listener = std::move(listener);
}

bool RecordingWindow::isShown(Control control) const
{
    return m_shown.at(at(control));
}

const std::string& RecordingWindow::captionOf(Label label) const
{
    return m_captions.at(at(label));
}

std::optional<PictureElement> RecordingWindow::figurePicture(int figureBox) const
{
    requireRange(figureBox, 0, slotCount - 1, "figure box");
    return m_figurePictures[static_cast<std::size_t>(figureBox)];
}

int RecordingWindow::interval(Timer timer) const
{
    return m_intervals.at(at(timer));
}

const PlayerState& RecordingWindow::player(Player player) const
{
    return m_players.at(at(player));
}

std::vector<std::string> RecordingWindow::shownControls() const
{
    std::vector<std::string> names;
    for (std::size_t index = 0; index < controlCount; ++index) {
        if (m_shown[index])
            names.emplace_back(nameOf(static_cast<Control>(index)));
    }
    // The figure boxes are shown from the start and never hidden; only their pictures change.
    for (int box = 0; box < slotCount; ++box)
        names.push_back(figureName(box));
    std::sort(names.begin(), names.end());
    return names;
}

bool RecordingWindow::canClickLabel4() const
{
    return isShown(Control::Label4) && isShown(Control::Frame3);
}

bool RecordingWindow::canClickCommand1() const
{
    return isShown(Control::Command1) && !isShown(Control::Frame3);
}

bool RecordingWindow::canClickImage1(int index) const
{
    requireRange(index, 0, answerImageCount - 1, "Image1 index");
    return isShown(Control::Frame1) && !isShown(Control::Frame3);
}

bool RecordingWindow::canEndStream(Player player) const
{
    const PlayerState& state = m_players.at(at(player));
    return state.playing && !state.fileName.empty();
}

void RecordingWindow::streamEnded(Player player)
{
    playerState(player).playing = false;
}

void RecordingWindow::record(RecordedOperation operation)
{
    m_operations.push_back(std::move(operation));
    if (m_listener)
        m_listener(m_operations.back());
}

PlayerState& RecordingWindow::playerState(Player player)
{
    return m_players.at(at(player));
}

} // namespace brindova
