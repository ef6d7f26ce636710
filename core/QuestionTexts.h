#pragma once

#include <string>

namespace brindova {

// The three lists of ordinal words for the positions 0..5, in the forms the questions need.
enum class OrdinalForm {
    Nominative,          // "Первая фигура?", "Первая и Третья фигуры?"
    Genitive,            // "Формы первой и третьей фигур"
    CapitalisedMixed,    // "Первой — цвет, Вторая — форма": "Первой" at 0, else as Nominative
};

const std::string& ordinalWord(OrdinalForm form, int position);

// The text of a question type that asks about two positions (types 0, 2, 3, 6 and 7), from the
// ordinal words of the first and the second position asked.
std::string twoPositionQuestion(int questionType, const std::string& first, const std::string& second);
// The text of type 1, from the ordinal word of its position.
std::string onePositionQuestion(const std::string& word);
// The fixed text of a question about all figures (types 4, 5, 8 and 9).
const std::string& allPositionsQuestion(int questionType);

} // namespace brindova
