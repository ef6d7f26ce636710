#pragma once

#include "Alphabet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brindova::resultcoder {

// A string of bits, most significant bit first, that turns into five-bit symbols and into the
// bytes a tag is computed over.
class BitString {
public:
    BitString() = default;
    explicit BitString(const Symbols& symbols);

    void write(std::uint64_t value, int width);
    std::uint64_t read(std::size_t position, int width) const;
    std::size_t size() const { return m_size; }

    // The first `count` bits in bytes; the bits after them in the last byte are zero.
    std::string bytes(std::size_t count) const;
    // The bits as symbols; the size must be a whole number of symbols.
    Symbols symbols() const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_size = 0;
};

// Reads fields back in the order they were written.
class BitReader {
public:
    explicit BitReader(const BitString& bits) : m_bits(bits) {}

    std::uint64_t read(int width);
    std::size_t position() const { return m_position; }
    std::size_t bitsLeft() const { return m_bits.size() - m_position; }

private:
    const BitString& m_bits;
    std::size_t m_position = 0;
};

} // namespace brindova::resultcoder
