/*
 * Builds each round. It clears the answer keys, picks a question type, fills the row of figures,
 * then redraws the asked positions. For each asked figure it appends one shape digit and one
 * colour digit to the keys, with ANY_KEY for a property not asked. It then writes the question
 * text and arms the reveal timer.
 */
#include "core/RoundGenerator.h"

#include "core/FigureAnimation.h"
#include "core/InternalFault.h"
#include "core/QuestionTexts.h"

#include <array>

namespace brindova {

namespace {

char keyDigit(int value)
{
    // Only single-digit values reach it: positions under six, and shapes and colours under four.
    return static_cast<char>('0' + value);
}

} // namespace

RoundGenerator::RoundGenerator(GameContext context) : m_context(context) {}

// Rounds below 5 show 4 figures, rounds 5 to 11 show 5, and later rounds show 6; round 7, for
// example, gives 5.
CheckedInt16 figureCountForRound(CheckedInt16 roundNo)
{
    if (roundNo < 5)
        return 4;
    if (roundNo < 12)
        return 5;
    return 6;
}

void RoundGenerator::question()
{
    GameState& state = m_context.state;
    state.shapeKey.clear();
    state.colorKey.clear();
    state.answerStep = 0;

    m_context.window.setVisible(Control::Frame1, false);

    // Each type is equally likely, and its table row decides which ask method runs below.
    state.questionType = static_cast<QuestionType>(m_context.random.pickRandom(questionTypeCount));

    // Every slot of the row is filled first, also for the types that then draw every slot anew.
    for (int slot = 0; slot < state.figureCount; ++slot)
        state.figures[checkedIndex(slot, slotCount, "slot")] = m_context.random.pickRandom(figureCodeCount);

    const QuestionKind& kind = questionKind(state.questionType);
    switch (kind.positions) {
    case AskedPositions::One:
        askOnePosition(kind);
        break;
    case AskedPositions::Two:
        askTwoPositions(kind);
        break;
    case AskedPositions::All:
        askAllPositions(kind);
        break;
    }

    state.revealFrame = 0;
    m_context.window.setInterval(timer1(0), revealInterval);
}

RoundGenerator::Figure RoundGenerator::drawFigure()
{
    // The shape is always drawn before the colour.
    const int shape = m_context.random.pickRandom(shapeCount);
    const int color = m_context.random.pickRandom(colorCount);
    return {shape, color};
}

void RoundGenerator::placeFigure(int slot, Figure figure)
{
    m_context.state.figures[checkedIndex(slot, slotCount, "slot")] = figureCode(figure.shape, figure.color);
}

void RoundGenerator::appendKeys(Figure figure, Asked asked)
{
    // The figure keeps what was drawn; only the key stops caring about the property not asked.
    m_context.state.shapeKey += asked == Asked::Color ? ANY_KEY : keyDigit(figure.shape);
    m_context.state.colorKey += asked == Asked::Shape ? ANY_KEY : keyDigit(figure.color);
}

void RoundGenerator::askOnePosition(const QuestionKind& kind)
{
    GameState& state = m_context.state;
    // The position is drawn before the figure, so the draws come from the source in the order
    // position, shape, colour.
    const int position = m_context.random.pickRandom(state.figureCount);
    const Figure figure = drawFigure();
    placeFigure(position, figure);
    appendKeys(figure, kind.asked[0]);
    state.questionText = questionText(kind, ordinalWord(kind.ordinalForm, position));
}

void RoundGenerator::askTwoPositions(const QuestionKind& kind)
{
    std::string usedPositions;
    std::array<std::string, 2> words;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        const int position = drawUnusedPosition(usedPositions);
        usedPositions += keyDigit(position);
        const Figure figure = drawFigure();
        placeFigure(position, figure);
        appendKeys(figure, kind.asked[pass]);
        words[pass] = ordinalWord(kind.ordinalForm, position);
    }
    m_context.state.questionText = questionText(kind, words[0], words[1]);
}

int RoundGenerator::drawUnusedPosition(const std::string& usedPositions)
{
    // Each draw, repeated ones included, is preceded by a reseed from the time of day.
    for (;;) {
        m_context.random.reseedRandom();
        const int position = m_context.random.pickRandom(m_context.state.figureCount);
        // A used position is drawn again; with four figures and one used, each draw succeeds 3
        // times in 4.
        if (usedPositions.find(keyDigit(position)) == std::string::npos)
            return position;
    }
}

void RoundGenerator::askAllPositions(const QuestionKind& kind)
{
    GameState& state = m_context.state;
    const int count = state.figureCount;
    for (int step = 0; step < count; ++step) {
        const Figure figure = drawFigure();
        // For reversed kinds, step 0 fills the last slot. With 5 figures, steps 0..4 fill slots
        // 4..0, so the keys list the figures from right to left.
        placeFigure(kind.rightToLeft ? count - 1 - step : step, figure);
        appendKeys(figure, kind.asked[0]);
    }
    state.questionText = questionText(kind);
}

} // namespace brindova
