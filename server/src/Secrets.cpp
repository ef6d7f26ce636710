/*
 * Draws random bytes from OpenSSL and shapes them into URL-safe tokens, hex session ids and 64-bit
 * seeds; it also hashes tokens with SHA-256 and compares two hashes with CRYPTO_memcmp.
 */
#include "server/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace brindova::server {

namespace {

template <std::size_t N>
std::array<unsigned char, N> randomBytes()
{
    std::array<unsigned char, N> bytes{};
    // Any result but 1 means the buffer could not be filled; throwing means a partly filled array
    // is never returned.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("the system's random generator failed");
    return bytes;
}

} // namespace

std::string newToken()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const auto bytes = randomBytes<33>(); // 264 bits: 44 symbols of 6 bits, no padding
    std::string token;
    token.reserve(44);
    // Each pass turns 3 bytes into 4 symbols, so 11 passes give 44; e.g. bytes 0x00 0x00 0x3F make
    // value 63, written AAA_.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            token += alphabet[(value >> shift) & 63];
    }
    return token;
}

std::string newSessionId()
{
    static constexpr char digits[] = "0123456789abcdef";
    const auto bytes = randomBytes<16>();
    std::string id;
    for (unsigned char byte : bytes) {
        // High nibble first: byte 0xa7 becomes "a7", so 16 bytes give 32 characters.
        id += digits[byte >> 4];
        id += digits[byte & 15];
    }
    return id;
}

std::uint64_t newSeed()
{
    const auto bytes = randomBytes<8>();
    std::uint64_t seed = 0;
    for (unsigned char byte : bytes)
        seed = (seed << 8) | byte;
    return seed;
}

TokenHash hashToken(std::string_view token)
{
    TokenHash hash{};
    unsigned int length = 0;
    // A length other than hash.size() also counts as failure, so a partly written hash is never
    // returned.
    if (EVP_Digest(token.data(), token.size(), hash.data(), &length, EVP_sha256(), nullptr) != 1 || length != hash.size())
        throw std::runtime_error("SHA-256 failed");
    return hash;
}

bool sameHash(const TokenHash& a, const TokenHash& b)
{
    // CRYPTO_memcmp takes the same time wherever the arrays differ, and gives 0 only when every
    // byte matches.
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace brindova::server
