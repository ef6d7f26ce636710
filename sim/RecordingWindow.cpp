/*
 * Implements the window's operations by keeping what the window would show and recording each
 * change. The constructor sets the shown controls, the captions and Text1 from the start tables of
 * core/WindowStartState. Each setter checks its arguments, updates the state, then records;
 * setInterval also tells the interval sink. The click queries combine the visibility of a control
 * with that of the intro panel Frame3.
 */
#include "sim/RecordingWindow.h"

#include "core/WindowStartState.h"

#include <algorithm>
#include <stdexcept>

namespace brindova {

namespace {

constexpr int answerImageCount = figureCodeCount;
constexpr int pictureArrayCount = figureCodeCount;

std::size_t at(Control control) { return static_cast<std::size_t>(control); }
std::size_t at(Label label) { return static_cast<std::size_t>(label); }
std::size_t at(Timer timer) { return static_cast<std::size_t>(timer); }

// The range is inclusive: requireRange(5, 1, 4, "x") throws "x 5 is outside 1..4".
void requireRange(int value, int first, int last, const char* what)
{
    if (value < first || value > last)
        throw std::out_of_range(std::string(what) + " " + std::to_string(value) + " is outside "
                                + std::to_string(first) + ".." + std::to_string(last));
}

} // namespace

RecordingWindow::RecordingWindow(RecordedOperations& record, IntervalSink onInterval)
    : m_record(record)
    , m_onInterval(std::move(onInterval))
    , m_text1(text1AtStart)
{
    // Every other control starts hidden, since m_shown is zero-initialised.
    for (Control control : controlsShownAtStart)
        m_shown[at(control)] = true;
    for (std::size_t label = 0; label < labelCount; ++label)
        m_captions[label] = captionsAtStart[label];
}

void RecordingWindow::setVisible(Control control, bool shown)
{
    m_shown.at(at(control)) = shown;
    // A Show or Hide is recorded even when the visibility does not change.
    m_record.add(shown ? RecordedOperations::Kind::Show : RecordedOperations::Kind::Hide, static_cast<int>(control));
}

std::string RecordingWindow::caption(Label label)
{
    // Returns a copy, unlike captionOf, which returns a reference to the stored caption.
    return m_captions.at(at(label));
}

void RecordingWindow::setCaption(Label label, const std::string& text)
{
    m_captions.at(at(label)) = text;
    m_record.add(RecordedOperations::Kind::Caption, static_cast<int>(label), 0, text);
}

void RecordingWindow::setText(const std::string& text)
{
    m_text1 = text;
    m_record.add(RecordedOperations::Kind::Text, static_cast<int>(Control::Text1), 0, text);
}

void RecordingWindow::copyPicture(int figureBox, int pictureArray, int element)
{
    // All three arguments are checked before any state changes, so a bad call throws with nothing
    // recorded; picture arrays count from 1, boxes and elements from 0.
    requireRange(figureBox, 0, slotCount - 1, "figure box");
    requireRange(pictureArray, 1, pictureArrayCount, "picture store array");
    requireRange(element, 0, frameCount - 1, "picture store element");
    // Plain indexing relies on the figure box check above.
    m_figurePictures[static_cast<std::size_t>(figureBox)] = PictureElement{pictureArray, element};
    m_record.addPicture(figureBox, pictureArray, element);
}

void RecordingWindow::setInterval(Timer timer, int milliseconds)
{
    // Zero is accepted; only negative intervals are refused.
    if (milliseconds < 0)
        throw std::out_of_range("negative interval " + std::to_string(milliseconds) + " for " + std::string(nameOf(timer)));
    m_intervals.at(at(timer)) = milliseconds;
    // The sink hears of the interval before it is recorded, so timers are already updated when a
    // listener sees the entry.
    if (m_onInterval)
        m_onInterval(timer, milliseconds);
    m_record.add(RecordedOperations::Kind::Interval, static_cast<int>(timer), milliseconds);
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
    // Empty until copyPicture has set a picture for this box.
    return m_figurePictures[static_cast<std::size_t>(figureBox)];
}

int RecordingWindow::interval(Timer timer) const
{
    return m_intervals.at(at(timer));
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
        names.push_back("figure(" + std::to_string(box) + ")");
    // The sort is bytewise, so the capitalised control names all come before the "figure("
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

bool RecordingWindow::canClickLabel4() const
{
    // Label4 lies inside Frame3, so it needs Frame3 shown rather than hidden.
    return isShown(Control::Label4) && isShown(Control::Frame3);
}

bool RecordingWindow::canClickCommand1() const
{
    return isShown(Control::Command1) && !isShown(Control::Frame3);
}

bool RecordingWindow::canClickImage1(int index) const
{
    // The index is only range-checked; every answer image gives the same answer.
    requireRange(index, 0, answerImageCount - 1, "Image1 index");
    return isShown(Control::Frame1) && !isShown(Control::Frame3);
}

} // namespace brindova
