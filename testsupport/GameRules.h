#pragma once

#include "core/QuestionType.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace brindova::test {

// The rules of the game as the tests know them, written apart from the core's own tables so that
// a test holding the game to them checks those tables as well. Both oracles (the invariants of
// random play and the trace checker) and the core's tests read them here. See issue 22.

// Which figures of the row a question asks about.
enum class AskedFigures { One, Two, Row };
// What of them: at every step the same, or the first step one thing and the second the other.
enum class AskedFeature { ShapeAndColor, Shape, Color, ColorThenShape, ShapeThenColor };

struct QuestionRule {
    QuestionType type;
    AskedFigures figures;
    AskedFeature feature;
    bool lastFigureFirst;  // a question about the row that runs from its end
};

inline constexpr std::array<QuestionRule, questionTypeCount> questionRules{{
    {QuestionType::ColorThenShape, AskedFigures::Two, AskedFeature::ColorThenShape, false},
    {QuestionType::OnePosition, AskedFigures::One, AskedFeature::ShapeAndColor, false},
    {QuestionType::ShapesOfTwo, AskedFigures::Two, AskedFeature::Shape, false},
    {QuestionType::ColorsOfTwo, AskedFigures::Two, AskedFeature::Color, false},
    {QuestionType::ColorsInOrder, AskedFigures::Row, AskedFeature::Color, false},
    {QuestionType::ShapesInOrder, AskedFigures::Row, AskedFeature::Shape, false},
    {QuestionType::TwoFigures, AskedFigures::Two, AskedFeature::ShapeAndColor, false},
    {QuestionType::ShapeThenColor, AskedFigures::Two, AskedFeature::ShapeThenColor, false},
    {QuestionType::ShapesReversed, AskedFigures::Row, AskedFeature::Shape, true},
    {QuestionType::ColorsReversed, AskedFigures::Row, AskedFeature::Color, true},
}};

constexpr bool rulesInOrder()
{
    for (std::size_t index = 0; index < questionRules.size(); ++index) {
        if (static_cast<std::size_t>(questionRules[index].type) != index)
            return false;
    }
    return true;
}
static_assert(rulesInOrder(), "the rule of each question type stands at its number");

// The rule of question type `type`, a number the game drew; throws std::out_of_range past the ten.
inline const QuestionRule& ruleOf(int type)
{
    return questionRules.at(static_cast<std::size_t>(type));
}

// How many answers a question takes: one figure, two, or the whole row of `figureCount`.
inline int answerSteps(const QuestionRule& rule, int figureCount)
{
    return rule.figures == AskedFigures::One ? 1 : rule.figures == AskedFigures::Two ? 2 : figureCount;
}

// The shape key and the colour key of a question about the whole row, from its figure codes
// (shape = code % 4, colour = code / 4); '5' where any image will do.
inline std::pair<std::string, std::string> keysOfRow(const QuestionRule& rule, const std::vector<int>& figures)
{
    std::string shapes, colors;
    for (const int code : figures) {
        shapes += static_cast<char>('0' + code % 4);
        colors += static_cast<char>('0' + code / 4);
    }
    if (rule.lastFigureFirst) {
        shapes.assign(shapes.rbegin(), shapes.rend());
        colors.assign(colors.rbegin(), colors.rend());
    }
    const std::string any(figures.size(), '5');
    return rule.feature == AskedFeature::Shape ? std::pair{shapes, any} : std::pair{any, colors};
}

// The figures of round `roundNo` (from 1): four up to round 4, five up to round 11, then six.
inline int figureCountOfRound(int roundNo)
{
    return roundNo < 5 ? 4 : roundNo < 12 ? 5 : 6;
}

// The intervals of the timers, in milliseconds.
inline constexpr int revealFrameInterval = 30;  // Timer1: a frame of a figure opening
inline constexpr int hideFrameInterval = 25;    // Timer2: a frame of the figures closing
inline constexpr int pauseAfterWin = 800;       // Timer3: before the next round
inline constexpr int pauseAfterLoss = 1000;
inline constexpr int secondInterval = 1000;     // Timer4 (the countdown) and Timer5 (the game clock)

} // namespace brindova::test
