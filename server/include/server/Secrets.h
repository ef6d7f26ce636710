#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brindova::server {

// SHA-256 of a token: what the store keeps in place of the token itself, so that a copy of the
// database opens no study link and logs no collector in.
using TokenHash = std::array<unsigned char, 32>;

// A fresh token of 264 bits from the system's cryptographic generator, in base64url (44
// characters, no padding), safe in a URL path. Throws std::runtime_error when the generator fails.
std::string newToken();
// A session's id: 128 bits, 32 lower-case hex digits.
std::string newSessionId();
// A session's seed: 64 bits from the same generator.
std::uint64_t newSeed();

TokenHash hashToken(std::string_view token);
// Compares in time independent of where the two differ.
bool sameHash(const TokenHash& a, const TokenHash& b);

} // namespace brindova::server
