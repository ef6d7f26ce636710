#pragma once

#include "resultcoder/Decoding.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace brindova::resultcoder {

// The first 56 bits of an HMAC-SHA-256 over the version, the kind, the day number and the text.
inline constexpr int tagBytes = 7;
using Tag = std::array<unsigned char, tagBytes>;

// What an integrity-only code is tagged with. It is no secret: it only makes the tag a second,
// strong check against damage.
std::span<const unsigned char> publicIntegrityKey();

Tag computeTag(std::span<const unsigned char> key, int version, Kind kind, std::uint16_t dayNumber,
               std::string_view text);

// Compares in constant time.
bool sameTag(const Tag& first, const Tag& second);

} // namespace brindova::resultcoder
