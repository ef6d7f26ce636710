#include "Tag.h"

#include "resultcoder/Error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <string>

namespace brindova::resultcoder {

namespace {

constexpr std::string_view integrityKeyText = "Brindova result code: integrity only, no secret";
constexpr std::string_view domain = "Brindova result code";

} // namespace

std::span<const unsigned char> publicIntegrityKey()
{
    return {reinterpret_cast<const unsigned char*>(integrityKeyText.data()), integrityKeyText.size()};
}

Tag computeTag(std::span<const unsigned char> key, int version, Kind kind, std::uint16_t dayNumber,
               std::string_view text)
{
    // Every field before the text has a fixed width, so no two contents give the same message.
    std::string message(domain);
    message += '\0';
    message += static_cast<char>(version);
    message += static_cast<char>(kind == Kind::Signed ? 1 : 0);
    message += static_cast<char>(dayNumber >> 8);
    message += static_cast<char>(dayNumber & 0xFF);
    message += text;

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
             &digestLength) == nullptr
        || digestLength < tagBytes)
        throw Error("the HMAC-SHA-256 computation failed");

    Tag tag{};
    std::copy_n(digest, tagBytes, tag.begin());
    OPENSSL_cleanse(digest, sizeof digest);
    return tag;
}

bool sameTag(const Tag& first, const Tag& second)
{
    return CRYPTO_memcmp(first.data(), second.data(), tagBytes) == 0;
}

} // namespace brindova::resultcoder
