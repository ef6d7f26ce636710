#include "BitStream.h"

#include <stdexcept>

namespace brindova::resultcoder {

void BitWriter::write(std::uint64_t value, int width)
{
    for (int bit = width - 1; bit >= 0; --bit) {
        if (m_bitsInLast == bitsPerSymbol) {
            m_symbols.push_back(0);
            m_bitsInLast = 0;
        }
        const auto one = static_cast<std::uint8_t>((value >> bit) & 1);
        m_symbols.back() |= static_cast<std::uint8_t>(one << (bitsPerSymbol - 1 - m_bitsInLast));
        ++m_bitsInLast;
    }
}

Symbols BitWriter::finish()
{
    m_bitsInLast = bitsPerSymbol;
    return std::move(m_symbols);
}

std::uint64_t BitReader::read(int width)
{
    if (static_cast<std::size_t>(width) > bitsLeft())
        throw std::out_of_range("read past the end of the code");
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i, ++m_position) {
        const std::uint8_t symbol = m_symbols[m_position / bitsPerSymbol];
        const auto shift = bitsPerSymbol - 1 - static_cast<int>(m_position % bitsPerSymbol);
        value = (value << 1) | ((symbol >> shift) & 1u);
    }
    return value;
}

} // namespace brindova::resultcoder
