#pragma once

#include "core/Controls.h"
#include "core/FigureCode.h"
#include "core/WindowOperations.h"
#include "sim/RecordedOperations.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brindova {

// A store element shown in a figure box: element `element` of the array Picture<pictureArray>.
struct PictureElement {
    int pictureArray = 0;
    int element = 0;
    bool operator==(const PictureElement&) const = default;
};

// The substitute for the window Form1. It keeps what the real one would show (visibility,
// captions, the text of Text1, the figure pictures, the timer intervals) starting from the window
// as it is created, records every operation in order, and knows which clicks a player could make.
// Timer intervals go on to `onInterval`, when there is one (the virtual timers).
class RecordingWindow : public WindowOperations {
public:
    using IntervalSink = std::function<void(Timer, int)>;

    explicit RecordingWindow(RecordedOperations& record, IntervalSink onInterval = {});

    void setVisible(Control control, bool shown) override;
    std::string caption(Label label) override;
    void setCaption(Label label, const std::string& text) override;
    void setText(const std::string& text) override;
    void copyPicture(int figureBox, int pictureArray, int element) override;
    void setInterval(Timer timer, int milliseconds) override;

    // Sets a caption as it stood before the game touched it, unrecorded: a test's starting point.
    void presetCaption(Label label, const std::string& text) { m_captions.at(static_cast<std::size_t>(label)) = text; }

    bool isShown(Control control) const;
    const std::string& captionOf(Label label) const;
    const std::string& text1() const { return m_text1; }
    // The picture of figure(figureBox), or nothing while it shows the black picture it was created with.
    std::optional<PictureElement> figurePicture(int figureBox) const;
    int interval(Timer timer) const;
    // The names of every shown control, sorted: "Frame3", "Label3", ..., "figure(0)", ...
    std::vector<std::string> shownControls() const;

    // Whether a player could click the control now: it and all its containers are shown and the
    // intro panel Frame3, which lies over everything, does not cover it. Only Label4 lies inside
    // Frame3; the answer images lie inside Frame1.
    bool canClickLabel4() const;
    bool canClickCommand1() const;
    bool canClickImage1(int index) const;

private:
    static constexpr std::size_t controlCount = static_cast<std::size_t>(Control::MediaPlayer1) + 1;
    static constexpr std::size_t labelCount = static_cast<std::size_t>(Label::trueans) + 1;

    RecordedOperations& m_record;
    IntervalSink m_onInterval;

    std::array<bool, controlCount> m_shown{};
    std::array<std::string, labelCount> m_captions;
    std::string m_text1;
    std::array<std::optional<PictureElement>, slotCount> m_figurePictures{};
    std::array<int, timerCount> m_intervals{};
};

} // namespace brindova
