#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brindova::resultcoder {

// The first 51 bits of an HMAC-SHA-256 over every bit of the code that comes before the tag.
inline constexpr int tagBits = 51;
using Tag = std::uint64_t;

// What an integrity-only code is tagged with. It is no secret: it only makes the tag a second,
// strong check against damage.
std::span<const unsigned char> publicIntegrityKey();

// `bits` holds `bitCount` bits, the last byte filled with zero bits.
Tag computeTag(std::span<const unsigned char> key, std::string_view bits, std::size_t bitCount);

// Compares in constant time.
bool sameTag(Tag first, Tag second);

} // namespace brindova::resultcoder
