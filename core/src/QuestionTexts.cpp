/*
 * Supplies the Russian ordinal words for slot positions in three forms, and fills a question
 * kind's pattern with one or two of them. ordinalWord checks the position against slotCount before
 * it indexes a list. questionText copies the pattern, replacing only %1 and %2.
 */
#include "core/QuestionTexts.h"

#include "core/FigureCode.h"
#include "core/InternalFault.h"

#include <array>

namespace brindova {

namespace {

using WordList = std::array<std::string, slotCount>;

const WordList nominative{"Первая", "Вторая", "Третья", "Четвёртая", "Пятая", "Шестая"};
const WordList genitive{"первой", "второй", "третьей", "четвёртой", "пятой", "шестой"};
// Only the first entry is genitive; all six are capitalised.
const WordList capitalisedMixed{"Первой", "Вторая", "Третья", "Четвёртая", "Пятая", "Шестая"};

} // namespace

const std::string& ordinalWord(OrdinalForm form, int position)
{
    const auto index = static_cast<std::size_t>(checkedIndex(position, slotCount, "position"));
    switch (form) {
    case OrdinalForm::Nominative:
        return nominative[index];
    case OrdinalForm::Genitive:
        return genitive[index];
    case OrdinalForm::CapitalisedMixed:
        return capitalisedMixed[index];
    }
    throw InternalFault("unknown ordinal form");
}

std::string questionText(const QuestionKind& kind, const std::string& first, const std::string& second)
{
    std::string text;
    const std::string_view pattern = kind.pattern;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // A % that ends the pattern or is followed by anything but 1 or 2 is copied as it stands.
        // For example, "%1 фигура?" with first "Пятая" gives "Пятая фигура?".
        if (pattern[at] == '%' && at + 1 < pattern.size() && (pattern[at + 1] == '1' || pattern[at + 1] == '2')) {
            text += pattern[at + 1] == '1' ? first : second;
            ++at;
        } else {
            text += pattern[at];
        }
    }
    return text;
}

} // namespace brindova
