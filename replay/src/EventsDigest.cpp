/*
 * Computes lowercase hex SHA-256 digests through OpenSSL's EVP interface, both of any text and of
 * a log's first events as eventsText writes them. eventsDigests serves many counts in one pass: it
 * sorts the counts, feeds a single running hash only as far as each next count, and finishes each
 * digest on a copied context so that the running one can go on. The pieces from eventsTextBetween
 * join into the same text eventsText gives, so both functions agree for a given count. Any OpenSSL
 * failure throws std::runtime_error.
 */
#include "replay/EventsDigest.h"

#include "replay/GameLogJson.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace brindova::replay {

namespace {

// Each byte becomes two digits, high nibble first: 0xA7 gives "a7", so a 32-byte digest gives 64
// characters.
std::string hexOf(const unsigned char* digest, unsigned int length)
{
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (unsigned int at = 0; at < length; ++at) {
        out += hex[digest[at] >> 4];
        out += hex[digest[at] & 0xF];
    }
    return out;
}

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// A context that cannot be allocated ends in the same runtime_error as a failed hash step.
Context newContext()
{
    Context context(EVP_MD_CTX_new());
    if (!context)
        throw std::runtime_error("SHA-256 failed");
    return context;
}

} // namespace

std::string sha256Hex(std::string_view text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // A SHA-256 digest is 32 bytes; any other length is treated as a failure.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        throw std::runtime_error("SHA-256 failed");
    return hexOf(digest.data(), length);
}

std::vector<std::string> eventsDigests(const GameLog& log, const std::vector<std::size_t>& counts)
{
    // Positions into counts, sorted by count so the hash only moves forward, while each digest
    // still lands at its own count's position; equal counts add no text and get equal digests.
    std::vector<std::size_t> order(counts.size());
    for (std::size_t at = 0; at < order.size(); ++at)
        order[at] = at;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] < counts[b]; });
    std::vector<std::string> digests(counts.size());
    const Context running = newContext();
    if (EVP_DigestInit_ex(running.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    std::size_t hashed = 0;
    for (std::size_t at : order) {
        // A count past the log's end is clamped, so it gets the digest of all events; a count of 0
        // hashes nothing and gets the digest of the empty text.
        const std::size_t count = std::min(counts[at], log.events.size());
        if (count > hashed) {
            const std::string more = eventsTextBetween(log, hashed, count);
            if (EVP_DigestUpdate(running.get(), more.data(), more.size()) != 1)
                throw std::runtime_error("SHA-256 failed");
            hashed = count;
        }
        // The running hash goes on: each count's digest is finished on a copy of it.
        const Context finished = newContext();
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (EVP_MD_CTX_copy_ex(finished.get(), running.get()) != 1
            || EVP_DigestFinal_ex(finished.get(), digest.data(), &length) != 1 || length != 32)
            throw std::runtime_error("SHA-256 failed");
        digests[at] = hexOf(digest.data(), length);
    }
    return digests;
}

std::string eventsDigest(const GameLog& log, std::size_t count)
{
    return sha256Hex(eventsText(log, count));
}

} // namespace brindova::replay
