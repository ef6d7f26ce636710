/*
 * Packs fields of any width into bytes, most significant bit first, and reads them back by bit
 * position. BitReader walks one BitString with a cursor, so fields come out in the order write
 * appended them. bytes() gives the prefix the tag covers, and symbols() cuts the bits into
 * symbols, which needs a whole number of them.
 */
#include "BitStream.h"

#include <stdexcept>

namespace brindova::resultcoder {

BitString::BitString(const Symbols& symbols)
{
    m_bytes.reserve((symbols.size() * bitsPerSymbol + 7) / 8);
    for (std::uint8_t symbol : symbols)
        write(symbol, bitsPerSymbol);
}

void BitString::write(std::uint64_t value, int width)
{
    // A byte at a time where the field allows: a long text is thousands of bits.
    while (width > 0) {
        // Bits are ORed into the last byte, so a fresh byte that starts at zero is appended
        // whenever the previous one is full.
        if (m_size % 8 == 0)
            m_bytes.push_back(0);
        const int room = 8 - static_cast<int>(m_size % 8);
        const int taken = width < room ? width : room;
        // For example, with 5 bits used and width 10, room is 3, so the value's top 3 bits go into
        // the byte's low 3. The next pass starts a new byte and puts the low 7 bits at its top.
        const auto bits = static_cast<unsigned>((value >> (width - taken)) & ((1u << taken) - 1));
        m_bytes.back() |= static_cast<std::uint8_t>(bits << (room - taken));
        width -= taken;
        m_size += static_cast<std::size_t>(taken);
    }
}

std::uint64_t BitString::read(std::size_t position, int width) const
{
    if (position + static_cast<std::size_t>(width) > m_size)
        throw std::out_of_range("read past the end of the code");
    std::uint64_t value = 0;
    while (width > 0) {
        const int room = 8 - static_cast<int>(position % 8);
        const int taken = width < room ? width : room;
        const unsigned bits = (m_bytes[position / 8] >> (room - taken)) & ((1u << taken) - 1);
        value = (value << taken) | bits;
        width -= taken;
        position += static_cast<std::size_t>(taken);
    }
    return value;
}

std::string BitString::bytes(std::size_t count) const
{
    std::string bytes(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>((count + 7) / 8));
    if (count % 8 != 0)
        bytes.back() = static_cast<char>(static_cast<std::uint8_t>(bytes.back()) & (0xFF00u >> (count % 8)));
    return bytes;
}

Symbols BitString::symbols() const
{
    if (m_size % bitsPerSymbol != 0)
        throw std::logic_error("the bits do not fill whole symbols");
    Symbols symbols;
    symbols.reserve(m_size / bitsPerSymbol);
    for (std::size_t at = 0; at < m_size; at += bitsPerSymbol)
        symbols.push_back(static_cast<std::uint8_t>(read(at, bitsPerSymbol)));
    return symbols;
}

std::uint64_t BitReader::read(int width)
{
    const std::uint64_t value = m_bits.read(m_position, width);
    m_position += static_cast<std::size_t>(width);
    return value;
}

} // namespace brindova::resultcoder
