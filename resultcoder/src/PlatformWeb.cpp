// The seam in WebAssembly: the hash and the random bytes come from JavaScript imports
// (web/platform-imports.js), called synchronously; wiping and comparing stay here.
#include "Platform.h"

#include "resultcoder/Error.h"

#include <string.h>

extern "C" {
// Return 0 on success.
int brindova_hmac_sha256(const unsigned char* key, std::size_t keyLength, const unsigned char* message,
                         std::size_t messageLength, unsigned char* digest);
int brindova_random_bytes(unsigned char* bytes, std::size_t length);
}

namespace brindova::resultcoder::platform {

Sha256Digest hmacSha256(std::span<const unsigned char> key, std::span<const unsigned char> message)
{
    Sha256Digest digest{};
    if (brindova_hmac_sha256(key.data(), key.size(), message.data(), message.size(), digest.data()) != 0)
        throw Error("the HMAC-SHA-256 computation failed");
    return digest;
}

void randomBytes(std::span<unsigned char> bytes)
{
    if (brindova_random_bytes(bytes.data(), bytes.size()) != 0)
        throw Error("the random generator failed");
}

void wipe(std::span<unsigned char> bytes)
{
    explicit_bzero(bytes.data(), bytes.size());
}

bool sameBytes(std::span<const unsigned char> first, std::span<const unsigned char> second)
{
    if (first.size() != second.size())
        return false;
    // Every byte is looked at, whatever came before; volatile keeps the compiler from stopping early.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        difference = static_cast<unsigned char>(difference | (first[i] ^ second[i]));
    return difference == 0;
}

} // namespace brindova::resultcoder::platform
