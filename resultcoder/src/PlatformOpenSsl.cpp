/*
 * Implements the platform seam with OpenSSL's libcrypto: HMAC over EVP_sha256, RAND_bytes,
 * OPENSSL_cleanse and CRYPTO_memcmp, with each failure turned into an Error.
 */
#include "Platform.h"

#include "resultcoder/Error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>

namespace brindova::resultcoder::platform {

Sha256Digest hmacSha256(std::span<const unsigned char> key, std::span<const unsigned char> message)
{
    Sha256Digest digest{};
    unsigned int digestLength = 0;
    // OpenSSL 3 refuses a null key even of length 0; an empty range may well have no address.
    static const unsigned char nothing = 0;
    // HMAC takes the key length as an int, so a key over INT_MAX bytes is refused before the cast.
    // A null return, or a digest length other than 32, also throws.
    if (key.size() > INT_MAX
        || HMAC(EVP_sha256(), key.empty() ? &nothing : key.data(), static_cast<int>(key.size()),
                message.empty() ? &nothing : message.data(), message.size(), digest.data(), &digestLength) == nullptr
        || digestLength != digest.size())
        throw Error("the HMAC-SHA-256 computation failed");
    return digest;
}

void randomBytes(std::span<unsigned char> bytes)
{
    // RAND_bytes takes an int length and returns 1 only on success; any other value, or a length
    // over INT_MAX, throws.
    if (bytes.size() > INT_MAX || RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw Error("the random generator failed");
}

void wipe(std::span<unsigned char> bytes)
{
    OPENSSL_cleanse(bytes.data(), bytes.size());
}

bool sameBytes(std::span<const unsigned char> first, std::span<const unsigned char> second)
{
    // Unequal lengths return false at once. CRYPTO_memcmp returns 0 only when every byte matches.
    return first.size() == second.size() && CRYPTO_memcmp(first.data(), second.data(), first.size()) == 0;
}

} // namespace brindova::resultcoder::platform
