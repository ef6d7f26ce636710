#include "CheckSymbol.h"

namespace brindova::resultcoder {

namespace {

// Multiplies by x in GF(2^5) built on the primitive polynomial x^5 + x^2 + 1.
std::uint8_t timesX(std::uint8_t value)
{
    const unsigned shifted = static_cast<unsigned>(value) << 1;
    return static_cast<std::uint8_t>((shifted & 0x20) ? shifted ^ 0x25 : shifted);
}

// Horner's rule: the weighted sum of the symbols, each step x * sum + symbol.
std::uint8_t weightedSum(const Symbols& symbols)
{
    std::uint8_t sum = 0;
    for (std::uint8_t symbol : symbols)
        sum = timesX(sum) ^ symbol;
    return sum;
}

} // namespace

std::uint8_t extendWeightedSum(std::uint8_t sum, std::uint8_t symbol)
{
    return timesX(sum) ^ symbol;
}

std::uint8_t checkSymbolFor(const Symbols& symbols)
{
    return timesX(weightedSum(symbols));
}

bool checkSymbolHolds(const Symbols& symbolsWithCheck)
{
    return !symbolsWithCheck.empty() && weightedSum(symbolsWithCheck) == 0;
}

} // namespace brindova::resultcoder
