#pragma once

#include "Alphabet.h"

#include <cstddef>
#include <cstdint>

namespace brindova::resultcoder {

// Writes fields, most significant bit first, into five-bit symbols.
class BitWriter {
public:
    void write(std::uint64_t value, int width);
    // Fills the last symbol with zero bits and hands over the symbols.
    Symbols finish();

private:
    Symbols m_symbols;
    int m_bitsInLast = bitsPerSymbol;
};

// Reads fields back in the order they were written.
class BitReader {
public:
    explicit BitReader(const Symbols& symbols) : m_symbols(symbols) {}

    std::uint64_t read(int width);
    std::size_t bitsLeft() const { return m_symbols.size() * bitsPerSymbol - m_position; }

private:
    const Symbols& m_symbols;
    std::size_t m_position = 0;
};

} // namespace brindova::resultcoder
