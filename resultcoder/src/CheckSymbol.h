#pragma once

#include "Alphabet.h"

#include <cstdint>

namespace brindova::resultcoder {

// A Damm-style check over the symbols, in the field of 32 elements: the check symbol makes
// sum(x^(n-1-i) * s_i) zero, where x is the field's generator. A changed symbol changes one term
// by a non-zero amount, and swapping unequal neighbours a, b changes the sum by
// x^k * (x + 1) * (a + b), which is never zero; so both are always caught, not just most times.
std::uint8_t checkSymbolFor(const Symbols& symbols);

// The weighted sum of symbols so far extended by one more symbol, starting from 0: the check
// holds for a sequence whose sum comes to 0. Lets a reader test every prefix of a long input.
std::uint8_t extendWeightedSum(std::uint8_t sum, std::uint8_t symbol);

// True when the last symbol is the check symbol of the ones before it.
bool checkSymbolHolds(const Symbols& symbolsWithCheck);

} // namespace brindova::resultcoder
