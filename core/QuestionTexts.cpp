/*
 * Builds the Russian texts of the questions. Three fixed lists hold the ordinal words for
 * positions 0..5, each in the grammatical form a question needs. Per-type templates then join the
 * words the caller passes in, so the caller picks the form that fits the type. A form or type that
 * a function does not handle throws InternalFault rather than returning a text.
 */
#include "QuestionTexts.h"

#include "InternalFault.h"

#include <array>

namespace brindova {

namespace {

using WordList = std::array<std::string, 6>;

const WordList nominative{"Первая", "Вторая", "Третья", "Четвёртая", "Пятая", "Шестая"};
const WordList genitive{"первой", "второй", "третьей", "четвёртой", "пятой", "шестой"};
const WordList capitalisedMixed{"Первой", "Вторая", "Третья", "Четвёртая", "Пятая", "Шестая"};

} // namespace

const std::string& ordinalWord(OrdinalForm form, int position)
{
    // The position is checked against the six entries of each list before any list is indexed.
    const int index = checkedIndex(position, 6, "position");
    switch (form) {
    case OrdinalForm::Nominative:
        return nominative[index];
    case OrdinalForm::Genitive:
        return genitive[index];
    case OrdinalForm::CapitalisedMixed:
        return capitalisedMixed[index];
    }
    // Reached only when `form` holds a value outside the three enumerators, for example one cast
    // from an integer.
    throw InternalFault("unknown ordinal form");
}

// Types 1, 4, 5, 8 and 9 fall through to the throw. For example, type 2 with "первой" and
// "третьей" gives "Формы первой и третьей фигур".
std::string twoPositionQuestion(int questionType, const std::string& first, const std::string& second)
{
    switch (questionType) {
    case 0:
        return first + " — цвет, " + second + " — форма";
    case 2:
        return "Формы " + first + " и " + second + " фигур";
    case 3:
        return "Цвета " + first + " и " + second + " фигур";
    case 6:
        return first + " и " + second + " фигуры?";
    case 7:
        return first + " — форма, " + second + " — цвет";
    }
    throw InternalFault("question type " + std::to_string(questionType) + " does not ask about two positions");
}

std::string onePositionQuestion(const std::string& word)
{
    return word + " фигура?";
}

// The texts are function-local statics, so the references returned stay valid after the call; a
// reference to a local string would dangle.
const std::string& allPositionsQuestion(int questionType)
{
    static const std::string colorsInOrder = "Цвета фигур по порядку";
    static const std::string shapesInOrder = "Формы фигур по порядку";
    static const std::string shapesReversed = "Формы фигур в обратном порядке.";
    static const std::string colorsReversed = "Цвета фигур в обратном порядке.";
    switch (questionType) {
    case 4:
        return colorsInOrder;
    case 5:
        return shapesInOrder;
    case 8:
        return shapesReversed;
    case 9:
        return colorsReversed;
    }
    throw InternalFault("question type " + std::to_string(questionType) + " does not ask about all positions");
}

} // namespace brindova
