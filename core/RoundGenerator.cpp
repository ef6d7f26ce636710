/*
 * Sets up each round of figures and its answer key. question() clears the previous key, hides the
 * answer grid and draws one of ten question types. It then fills every slot with a random code and
 * hands off to one of three builders. Each builder overwrites the slots it asks about with freshly
 * drawn figures and sets the question text. For each answer step it also appends one character to
 * shapeKey and one to colorKey, in the order the player must answer. Finally question() starts the
 * reveal at Timer1(0). Every draw goes through GameRandom, shape always before colour.
 */
#include "RoundGenerator.h"

#include "InternalFault.h"
#include "QuestionTexts.h"

#include <array>

namespace brindova {

namespace {

// pickRandom(10) yields the types 0..9 that the switch in question() spreads over its three
// builders.
constexpr int questionTypeCount = 10;
constexpr int revealInterval = 30;

// Maps 0..9 to one character. It serves both for key characters and for recording positions
// already asked in drawUnusedPosition.
char keyDigit(int value)
{
    return static_cast<char>('0' + value);
}

// Types 2 and 3 need genitive words and types 0 and 7 the mixed form. The remaining two-position
// type, 6, gets the nominative.
OrdinalForm ordinalFormOf(int questionType)
{
    switch (questionType) {
    case 2:
    case 3:
        return OrdinalForm::Genitive;
    case 0:
    case 7:
        return OrdinalForm::CapitalisedMixed;
    default:
        return OrdinalForm::Nominative;
    }
}

} // namespace

RoundGenerator::RoundGenerator(GameContext context) : m_context(context) {}

// state.figureCount must already hold the row length, since the fill loop and every position draw
// use it.
void RoundGenerator::question()
{
    GameState& state = m_context.state;
    state.shapeKey.clear();
    state.colorKey.clear();
    state.answerStep = 0;

    m_context.window.setVisible(Control::Frame1, false);

    state.questionType = m_context.random.pickRandom(questionTypeCount);

    // Every slot of the row is filled first, also for the types that then draw every slot anew.
    for (int slot = 0; slot < state.figureCount; ++slot)
        state.figures[checkedIndex(slot, slotCount, "slot")] = m_context.random.pickRandom(figureCodeCount);

    // The default also catches any value other than 1, 0, 2, 3, 6 and 7. allPositionsQuestion
    // throws for anything that is not 4, 5, 8 or 9.
    switch (state.questionType) {
    case 1:
        askOnePosition();
        break;
    case 0:
    case 2:
    case 3:
    case 6:
    case 7:
        askTwoPositions();
        break;
    default:
        askAllPositions();
        break;
    }

    // The frame is reset before Timer1(0) starts, so its first tick draws frame 0.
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
    // The code is shape + 4 * colour, for example shape 2 in colour 1 gives code 6.
    m_context.state.figures[checkedIndex(slot, slotCount, "slot")] = figureCode(figure.shape, figure.color);
}

void RoundGenerator::appendKeys(int shape, int color)
{
    m_context.state.shapeKey += keyDigit(shape);
    m_context.state.colorKey += keyDigit(color);
}

// Both properties go into the key, so the single answer step must match shape and colour.
void RoundGenerator::askOnePosition()
{
    GameState& state = m_context.state;
    const int position = m_context.random.pickRandom(state.figureCount);
    const Figure figure = drawFigure();
    placeFigure(position, figure);
    appendKeys(figure.shape, figure.color);
    state.questionText = onePositionQuestion(ordinalWord(OrdinalForm::Nominative, position));
}

// Worked example for type 0: pass 0 makes the shape free and keeps the colour; pass 1 keeps the
// shape and makes the colour free. The first step therefore asks only for a colour and the second
// only for a shape.
void RoundGenerator::askTwoPositions()
{
    GameState& state = m_context.state;
    const int type = state.questionType;
    std::string usedPositions;
    std::array<std::string, 2> words;

    for (int pass = 0; pass < 2; ++pass) {
        const int position = drawUnusedPosition(usedPositions);
        // The position is recorded before the next pass, so the second pass cannot draw it again.
        usedPositions += keyDigit(position);

        const Figure figure = drawFigure();
        placeFigure(position, figure);

        // The figure keeps what was drawn; only the key stops caring about one property.
        int shapeRequired = figure.shape;
        int colorRequired = figure.color;
        switch (type) {
        case 0: // the colour of the first, then the shape of the second
            (pass == 0 ? shapeRequired : colorRequired) = anyKeyValue;
            break;
        case 7: // the shape of the first, then the colour of the second
            (pass == 0 ? colorRequired : shapeRequired) = anyKeyValue;
            break;
        case 2:
            colorRequired = anyKeyValue;
            break;
        case 3:
            shapeRequired = anyKeyValue;
            break;
        }
        appendKeys(shapeRequired, colorRequired);

        // Words are kept in asking order, not slot order, so the text names the positions in the
        // order of the key.
        words[pass] = ordinalWord(ordinalFormOf(type), position);
    }
    state.questionText = twoPositionQuestion(type, words[0], words[1]);
}

// With figureCount at least 4 and at most one position used, a free position always exists; the
// loop simply redraws until it finds one.
int RoundGenerator::drawUnusedPosition(const std::string& usedPositions)
{
    // Each draw, repeated ones included, is preceded by a reseed from the time of day.
    for (;;) {
        m_context.random.reseedRandom();
        const int position = m_context.random.pickRandom(m_context.state.figureCount);
        if (usedPositions.find(keyDigit(position)) == std::string::npos)
            return position;
    }
}

void RoundGenerator::askAllPositions()
{
    GameState& state = m_context.state;
    const int type = state.questionType;
    const int count = state.figureCount;
    // Types 8 and 9 fill from the last slot down, so key character k describes slot count - 1 - k.
    // For example, with count 4, step 0 places its figure in slot 3.
    const bool rightToLeft = type == 8 || type == 9;
    // Types 5 and 8 ask shapes; types 4 and 9 ask colours.
    const bool asksShapes = type == 5 || type == 8;

    for (int step = 0; step < count; ++step) {
        const Figure figure = drawFigure();
        placeFigure(rightToLeft ? count - 1 - step : step, figure);
        if (asksShapes)
            appendKeys(figure.shape, anyKeyValue);
        else
            appendKeys(anyKeyValue, figure.color);
    }
    state.questionText = allPositionsQuestion(type);
}

} // namespace brindova
