#include "replay/EventsDigest.h"

#include "replay/GameLogJson.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace brindova::replay {

std::string sha256Hex(std::string_view text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        throw std::runtime_error("SHA-256 failed");
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (unsigned int at = 0; at < length; ++at) {
        out += hex[digest[at] >> 4];
        out += hex[digest[at] & 0xF];
    }
    return out;
}

std::string eventsDigest(const GameLog& log, std::size_t count)
{
    return sha256Hex(eventsText(log, count));
}

} // namespace brindova::replay
