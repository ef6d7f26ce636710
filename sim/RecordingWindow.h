#pragma once

#include "core/Controls.h"
#include "core/FigureCode.h"
#include "core/MediaPlayers.h"
#include "core/WindowOperations.h"
#include "sim/RecordedOperation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brindova {

class VirtualTimers;

// A store element shown in a figure box: element `element` of the array Picture<pictureArray>.
struct PictureElement {
    int pictureArray = 0;
    int element = 0;
    bool operator==(const PictureElement&) const = default;
};

// What a media player holds: the file it last opened and whether that file still plays.
struct PlayerState {
    std::string fileName;
    bool playing = false;
    std::int32_t repeatCount = 1;  // each file plays once until told otherwise
};

// The substitute for the window Form1 and its three media players. It keeps what the real ones
// would show (visibility, captions, the text of Text1, the figure pictures, the players' files)
// starting from the window as it is created, records every operation in order, and knows which
// clicks a player could make. Timer intervals go on to the virtual timers, when there are any.
class RecordingWindow : public WindowOperations, public MediaPlayers {
public:
    using Listener = std::function<void(const RecordedOperation&)>;

    explicit RecordingWindow(VirtualTimers* timers = nullptr);

    void setVisible(Control control, bool shown) override;
    std::string caption(Label label) override;
    void setCaption(Label label, const std::string& text) override;
    void setText(const std::string& text) override;
    void copyPicture(int figureBox, int pictureArray, int element) override;
    void setInterval(Timer timer, int milliseconds) override;

    void openAndPlay(Player player, const std::string& fileName) override;
    void stop(Player player) override;
    void setFileName(Player player, const std::string& fileName) override;
    void setRepeatCount(Player player, std::int32_t count) override;

    // Called with every operation as it is recorded.
    void setListener(Listener listener);
    const std::vector<RecordedOperation>& operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }

    bool isShown(Control control) const;
    const std::string& captionOf(Label label) const;
    const std::string& text1() const { return m_text1; }
    // The picture of figure(figureBox), or nothing while it shows the black picture it was created with.
    std::optional<PictureElement> figurePicture(int figureBox) const;
    int interval(Timer timer) const;
    const PlayerState& player(Player player) const;
    // The names of every shown control, sorted: "Frame3", "Label3", ..., "figure(0)", ...
    std::vector<std::string> shownControls() const;

    // Whether a player could click the control now: it and all its containers are shown and the
    // intro panel Frame3, which lies over everything, does not cover it. Only Label4 lies inside
    // Frame3; the answer images lie inside Frame1.
    bool canClickLabel4() const;
    bool canClickCommand1() const;
    bool canClickImage1(int index) const;

    // Whether the player has a file open that has been neither stopped nor released, so that
    // it can still play to its end.
    bool canEndStream(Player player) const;
    // The file of the player has played to its end.
    void streamEnded(Player player);

private:
    void record(RecordedOperation operation);
    PlayerState& playerState(Player player);

    static constexpr std::size_t controlCount = static_cast<std::size_t>(Control::MediaPlayer1) + 1;
    static constexpr std::size_t labelCount = static_cast<std::size_t>(Label::trueans) + 1;
    static constexpr std::size_t playerCount = static_cast<std::size_t>(Player::mp2) + 1;

    VirtualTimers* m_timers;
    Listener m_listener;
    std::vector<RecordedOperation> m_operations;

    std::array<bool, controlCount> m_shown{};
    std::array<std::string, labelCount> m_captions;
    std::string m_text1;
    std::array<std::optional<PictureElement>, slotCount> m_figurePictures{};
    std::array<int, timerCount> m_intervals{};
    std::array<PlayerState, playerCount> m_players{};
};

} // namespace brindova
