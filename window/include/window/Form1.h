#pragma once

#include "core/FigureCode.h"
#include "core/GameEvents.h"
#include "core/WindowOperations.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace brindova {

class FatalErrorReport;
class FigureStore;
class ImageWidget;
class LabelWidget;
class MediaHost;
class PictureBox;
class TimerBank;

// The game's one window. Every control exists from the start in its start state; the game only
// shows and hides them, changes captions, texts and pictures, and sets the timers. The window
// hands each of its ten events to the game exactly once; an error in a handler halts the window
// and goes to the fatal error report.
class Form1 : public QWidget, public WindowOperations {
    Q_OBJECT
public:
    Form1(TimerBank& timers, MediaHost& media, const FigureStore& pictures, FatalErrorReport& fatalErrors);
    ~Form1() override;

    // How the window's one entry point hands an event to the game: a game in a study passes it
    // through its recorder; none, straight to the game.
    using EventPassage = std::function<void(GameEvents& game, Event event)>;

    // From now on the events go to `game`, through `passage` if given, starting with the load
    // event, delivered here once, before the window is first shown.
    void start(GameEvents& game, EventPassage passage = {});

    // The result box's code replaced by another for the same result (the study server's signed
    // one), offered for copying as the first was.
    void replaceResultCode(const std::string& code);

    // Lays the whole window out at `scale` of its own size, uniformly: every control's place and
    // size, its text and its pictures (drawn afresh for the new size, not stretched). 1 at first.
    void setLayoutScale(qreal scale);
    qreal layoutScale() const { return m_layoutScale; }
    // Scales the window down where it does not fit its screen, frame included, so that every
    // control can be seen and clicked, and centres it there.
    void fitToScreen();

    using QWidget::setVisible;
    void setVisible(Control control, bool shown) override;
    std::string caption(Label label) override;
    void setCaption(Label label, const std::string& text) override;
    void setText(const std::string& text) override;
    void copyPicture(int figureBox, int pictureArray, int element) override;
    void setInterval(Timer timer, int milliseconds) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ShownFrame {
        int pictureArray = 1;
        int element = 0;
    };

    void buildClockAndScore();
    void buildRoundControls();
    void buildAnswerGrid();
    void buildIntroPanel();
    void connectEvents();

    void deliver(Event event);
    void deliverClick(const QWidget& control, Event event);
    void halt();
    void refreshPictures();
    void offerResultCode();

    QWidget* widgetOf(Control control) const;
    LabelWidget* labelOf(Label label) const;

    TimerBank& m_timers;
    MediaHost& m_media;
    const FigureStore& m_pictures;
    FatalErrorReport& m_fatalErrors;
    GameEvents* m_game = nullptr;
    EventPassage m_passage;
    bool m_halted = false;
    qreal m_layoutScale = 1.0;

    QWidget* m_frame1 = nullptr;
    QWidget* m_frame2 = nullptr;
    QWidget* m_frame3 = nullptr;
    QPushButton* m_command1 = nullptr;
    LabelWidget* m_label1 = nullptr;
    LabelWidget* m_label2 = nullptr;
    LabelWidget* m_label3 = nullptr;
    LabelWidget* m_label4 = nullptr;
    LabelWidget* m_trueans = nullptr;
    QWidget* m_shape1 = nullptr;
    QWidget* m_shape2 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QWidget* m_mediaPlayer1 = nullptr;
    std::array<PictureBox*, slotCount> m_figure{};
    std::array<ShownFrame, slotCount> m_shownFrames{};
    std::array<ImageWidget*, figureCodeCount> m_image1{};
};

} // namespace brindova
