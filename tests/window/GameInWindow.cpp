/*
 * Plays the game through the window the way a player would. react() looks at which controls are
 * visible and takes one action: press the Question button, answer on the grid, or, with the
 * keyboard, press a stray key. answerWith() turns an image code into a click, or into arrow
 * presses from the frame's remembered place followed by a confirming key. startAgain() clears all
 * of this state and rebuilds the window and core through SetUp.
 */
#include "GameInWindow.h"

#include <array>

namespace brindova::test {

namespace {

// The image that meets a step's requirement, or, for a wrong answer, one that misses it.
FigureCode imageFor(char shapeKey, char colorKey, bool right)
{
    // ANY_KEY leaves that part free and 0 is used for it; otherwise the key is a digit character,
    // so '3' gives 3.
    const int shape = shapeKey == ANY_KEY ? 0 : shapeKey - '0';
    const int color = colorKey == ANY_KEY ? 0 : colorKey - '0';
    if (right)
        return figureCode(shape, color);
    // A wrong answer changes the part the step constrains: the next colour, with the last colour
    // wrapping to 0; if colour is free, the next shape.
    if (colorKey != ANY_KEY)
        return figureCode(shape, (color + 1) % colorCount);
    return figureCode((shape + 1) % shapeCount, color);
}

} // namespace

void GameInWindow::skipIntro() const
{
    if (hands == Hands::keyboard)
        press(Qt::Key_Escape);
    else
        click("Label4");
}

void GameInWindow::startAgain(Hands newHands)
{
    core.reset();
    form.reset();
    randomSource = MixingRandomSource();
    hands = newHands;
    roundsWon = 0;
    roundsLost = 0;
    answers.clear();
    // The new window's frame starts on the first image, so the remembered frame position must
    // start there too.
    m_framed = 0;
    m_gridWasShown = false;
    SetUp();
}

bool GameInWindow::react()
{
    if (gameOver())
        return false;
    const bool gridShown = onScreen("Frame1");
    // The window puts the frame back on Image1(0) whenever the grid appears anew, so the player's
    // idea of where the frame is resets only on that transition.
    if (gridShown && !m_gridWasShown)
        m_framed = 0;
    m_gridWasShown = gridShown;
    if (onScreen("Command1")) {
        if (hands == Hands::keyboard)
            press(++m_keyPresses % 2 == 0 ? Qt::Key_Space : Qt::Key_Return);
        else
            click("Command1");
        return true;
    }
    // Returning false lets playUntil advance the clock, since nothing clickable is on screen.
    if (!gridShown) {
        if (hands == Hands::keyboard)
            pressStrayKey();
        return false;
    }
    const GameState& state = core->state();
    // Rounds 3, 6, 9 and so on are answered wrongly.
    const bool answerRight = state.roundNo % 3 != 0;
    const auto step = static_cast<std::size_t>(state.answerStep);
    const FigureCode image = imageFor(state.shapeKey.at(step), state.colorKey.at(step), answerRight);
    const bool lastStep = step + 1 == state.shapeKey.size();
    answers.push_back("round " + std::to_string(state.roundNo) + ", step " + std::to_string(step + 1) + ": Image1("
                      + std::to_string(image) + ")");
    answerWith(image);
    // A wrong answer counts as lost at once. A right one counts as won only on the round's last
    // step.
    if (!answerRight)
        ++roundsLost;
    else if (lastStep)
        ++roundsWon;
    return true;
}

void GameInWindow::answerWith(FigureCode image)
{
    if (hands == Hands::mouse) {
        click("Image1(" + std::to_string(image) + ")");
        return;
    }
    // The arrows that bring the frame from where it is to the image, then the answer.
    for (int color = colorOf(m_framed); color < colorOf(image); ++color)
        press(Qt::Key_Right);
    for (int color = colorOf(m_framed); color > colorOf(image); --color)
        press(Qt::Key_Left);
    for (int shape = shapeOf(m_framed); shape < shapeOf(image); ++shape)
        press(Qt::Key_Down);
    for (int shape = shapeOf(m_framed); shape > shapeOf(image); --shape)
        press(Qt::Key_Up);
    m_framed = image;
    press(++m_keyPresses % 2 == 0 ? Qt::Key_Space : Qt::Key_Return);
}

void GameInWindow::pressStrayKey()
{
    static constexpr std::array strayKeys{Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right,
                                          Qt::Key_Up,    Qt::Key_Down,   Qt::Key_Tab,    Qt::Key_Enter};
    // The counter is shared with the confirming keys, so which stray key comes next depends on
    // every earlier press.
    press(strayKeys.at(++m_keyPresses % strayKeys.size()));
}

} // namespace brindova::test
