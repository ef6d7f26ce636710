#pragma once

#include <array>
#include <string_view>

namespace brindova {

// The ten kinds of question, numbered as the game draws them.
enum class QuestionType {
    ColorThenShape = 0,  // "Первой — цвет, Третья — форма"
    OnePosition = 1,     // "Третья фигура?"
    ShapesOfTwo = 2,     // "Формы первой и третьей фигур"
    ColorsOfTwo = 3,     // "Цвета первой и третьей фигур"
    ColorsInOrder = 4,
    ShapesInOrder = 5,
    TwoFigures = 6,      // "Первая и Третья фигуры?"
    ShapeThenColor = 7,  // "Первой — форма, Третья — цвет"
    ShapesReversed = 8,
    ColorsReversed = 9,
};
inline constexpr int questionTypeCount = 10;

// The three lists of ordinal words for the positions 0..5, in the forms the questions need.
enum class OrdinalForm {
    Nominative,          // "Первая фигура?", "Первая и Третья фигуры?"
    Genitive,            // "Формы первой и третьей фигур"
    CapitalisedMixed,    // "Первой — цвет, Вторая — форма": "Первой" at 0, else as Nominative
};

// Which positions of the row a question asks about.
enum class AskedPositions { One, Two, All };

// What the answer at one step must match.
enum class Asked { Shape, Color, ShapeAndColor };

// Everything that tells one kind of question from another.
struct QuestionKind {
    QuestionType type;
    AskedPositions positions;
    // What the first and the second answer step ask; a question about one position or about
    // the whole row asks the first at every step.
    std::array<Asked, 2> asked;
    // The whole row, last slot first.
    bool rightToLeft;
    OrdinalForm ordinalForm;
    // The text, with %1 and %2 standing for the ordinal words of the positions asked.
    std::string_view pattern;
};

// The row of `type`; throws InternalFault for a number outside the ten.
const QuestionKind& questionKind(QuestionType type);

} // namespace brindova
