/*
 * Holds one table row per question type. A row gives how many positions are asked, which property
 * each asked figure is keyed on (shape, colour or both), whether the order runs right to left,
 * which ordinal form fills the pattern, and the pattern itself. A compile-time check ensures row i
 * describes type i, so questionKind can index the table by the enum's value once that value is
 * range-checked.
 */
#include "core/QuestionType.h"

#include "core/InternalFault.h"

namespace brindova {

namespace {

using enum QuestionType;
using enum AskedPositions;
using enum Asked;
using enum OrdinalForm;

constexpr std::array<QuestionKind, questionTypeCount> kinds{{
    {ColorThenShape, Two, {Color, Shape}, false, CapitalisedMixed, "%1 — цвет, %2 — форма"},
    {OnePosition, One, {ShapeAndColor, ShapeAndColor}, false, Nominative, "%1 фигура?"},
    {ShapesOfTwo, Two, {Shape, Shape}, false, Genitive, "Формы %1 и %2 фигур"},
    {ColorsOfTwo, Two, {Color, Color}, false, Genitive, "Цвета %1 и %2 фигур"},
    {ColorsInOrder, All, {Color, Color}, false, Nominative, "Цвета фигур по порядку"},
    {ShapesInOrder, All, {Shape, Shape}, false, Nominative, "Формы фигур по порядку"},
    {TwoFigures, Two, {ShapeAndColor, ShapeAndColor}, false, Nominative, "%1 и %2 фигуры?"},
    {ShapeThenColor, Two, {Shape, Color}, false, CapitalisedMixed, "%1 — форма, %2 — цвет"},
    {ShapesReversed, All, {Shape, Shape}, true, Nominative, "Формы фигур в обратном порядке."},
    {ColorsReversed, All, {Color, Color}, true, Nominative, "Цвета фигур в обратном порядке."},
}};

constexpr bool rowsInOrder()
{
    for (int index = 0; index < questionTypeCount; ++index) {
        // A row out of place fails the build here, instead of handing back the wrong kind at run
        // time.
        if (static_cast<int>(kinds[static_cast<std::size_t>(index)].type) != index)
            return false;
    }
    return true;
}
static_assert(rowsInOrder(), "the row of each question type stands at its number");

} // namespace

const QuestionKind& questionKind(QuestionType type)
{
    return kinds[static_cast<std::size_t>(checkedIndex(static_cast<int>(type), questionTypeCount, "question type"))];
}

} // namespace brindova
