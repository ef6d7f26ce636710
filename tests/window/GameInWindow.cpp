#include "GameInWindow.h"

namespace brindova::test {

namespace {

// The image that meets a step's requirement, or, for a wrong answer, one that misses it.
FigureCode imageFor(char shapeKey, char colorKey, bool right)
{
    const int shape = shapeKey == ANY_KEY ? 0 : shapeKey - '0';
    const int color = colorKey == ANY_KEY ? 0 : colorKey - '0';
    if (right)
        return figureCode(shape, color);
    if (colorKey != ANY_KEY)
        return figureCode(shape, (color + 1) % colorCount);
    return figureCode((shape + 1) % shapeCount, color);
}

} // namespace

bool GameInWindow::react()
{
    if (gameOver())
        return false;
    if (onScreen("Command1")) {
        click("Command1");
        return true;
    }
    if (!onScreen("Frame1"))
        return false;
    const GameState& state = core->state();
    const bool answerRight = state.roundNo % 3 != 0;
    const auto step = static_cast<std::size_t>(state.answerStep);
    const FigureCode image = imageFor(state.shapeKey.at(step), state.colorKey.at(step), answerRight);
    const bool lastStep = step + 1 == state.shapeKey.size();
    click("Image1(" + std::to_string(image) + ")");
    if (!answerRight)
        ++roundsLost;
    else if (lastStep)
        ++roundsWon;
    return true;
}

} // namespace brindova::test
