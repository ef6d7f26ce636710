#pragma once

// What the coder needs of its platform, behind one seam: the keyed hash, randomness, wiping and
// comparing secrets. The native build takes all of it from OpenSSL's libcrypto; the WebAssembly
// build from the page's JavaScript (a well-kept hash library and crypto.getRandomValues).
#include <array>
#include <cstddef>
#include <span>

namespace brindova::resultcoder::platform {

using Sha256Digest = std::array<unsigned char, 32>;

// HMAC-SHA-256 of `message` under `key`. Throws Error when the implementation fails.
Sha256Digest hmacSha256(std::span<const unsigned char> key, std::span<const unsigned char> message);

// Fills `bytes` from the system's cryptographic generator. Throws Error when it fails.
void randomBytes(std::span<unsigned char> bytes);

// Overwrites secret bytes with zeros in a way the compiler cannot leave out.
void wipe(std::span<unsigned char> bytes);

// Whether the two equally long byte ranges are the same, in time that does not depend on where
// they differ.
bool sameBytes(std::span<const unsigned char> first, std::span<const unsigned char> second);

} // namespace brindova::resultcoder::platform
