#pragma once

#include "QuestionType.h"

#include <string>

namespace brindova {

const std::string& ordinalWord(OrdinalForm form, int position);

// The text of a question of `kind`, from the ordinal words of the positions it asks about (none,
// only the first, or both, as its pattern needs).
std::string questionText(const QuestionKind& kind, const std::string& first = {}, const std::string& second = {});

} // namespace brindova
