#include "Tag.h"

#include "resultcoder/Error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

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

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
             &digestLength) == nullptr
        || digestLength < 8)
        throw Error("the HMAC-SHA-256 computation failed");

    Tag tag = 0;
    for (int i = 0; i < 8; ++i)
        tag = tag << 8 | digest[i];
    OPENSSL_cleanse(digest, sizeof digest);
    return tag >> (64 - tagBits);
}

bool sameTag(Tag first, Tag second)
{
    return CRYPTO_memcmp(&first, &second, sizeof first) == 0;
}

} // namespace brindova::resultcoder
