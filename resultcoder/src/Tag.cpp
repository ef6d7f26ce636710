#include "Tag.h"

#include "Platform.h"

#include <string>

namespace brindova::resultcoder {

namespace {

constexpr std::string_view integrityKeyText = "Brindova result code: integrity only, no secret";
// Names the layout as well, so that no tag of one layout is ever a tag of another.
constexpr std::string_view domain = "Brindova result code, layout 2";

} // namespace

std::span<const unsigned char> publicIntegrityKey()
{
    return {reinterpret_cast<const unsigned char*>(integrityKeyText.data()), integrityKeyText.size()};
}

Tag computeTag(std::span<const unsigned char> key, std::string_view bits, std::size_t bitCount)
{
    // The bit count goes in too: two bit strings that differ only in trailing zeros differ here.
    std::string message(domain);
    message += '\0';
    for (int shift = 24; shift >= 0; shift -= 8)
        message += static_cast<char>((bitCount >> shift) & 0xFF);
    message += bits;

    platform::Sha256Digest digest = platform::hmacSha256(
        key, {reinterpret_cast<const unsigned char*>(message.data()), message.size()});

    Tag tag = 0;
    for (int i = 0; i < 8; ++i)
        tag = tag << 8 | digest[static_cast<std::size_t>(i)];
    platform::wipe(digest);
    return tag >> (64 - tagBits);
}

bool sameTag(Tag first, Tag second)
{
    return platform::sameBytes({reinterpret_cast<const unsigned char*>(&first), sizeof first},
                               {reinterpret_cast<const unsigned char*>(&second), sizeof second});
}

} // namespace brindova::resultcoder
