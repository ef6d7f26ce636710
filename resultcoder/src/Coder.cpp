/*
 * Turns a text into a typed code. It picks the key and the day, builds the tagged bits with a
 * fresh random number, appends the tag and a check symbol, and groups the symbols as letters.
 */
#include "resultcoder/Coder.h"

#include "CheckSymbol.h"
#include "CodeLayout.h"
#include "Platform.h"
#include "PlayDate.h"
#include "Tag.h"
#include "resultcoder/Error.h"

#include <array>

namespace brindova::resultcoder {

namespace {

// Drawn afresh for every code from the system's generator, not from the game's random source:
// it must not repeat between games, whatever the game's seed.
std::uint32_t freshNonce()
{
    std::array<unsigned char, 4> bytes{};
    try {
        platform::randomBytes(bytes);
    } catch (const Error&) {
        throw Error("the random generator could not make a code");
    }
    std::uint32_t nonce = 0;
    for (unsigned char byte : bytes)
        nonce = nonce << 8 | byte;
    // The four bytes are read big-endian, and the shift keeps their top nonceBits bits.
    return nonce >> (32 - nonceBits);
}

} // namespace

Coder::Coder() = default;

// With this constructor, every code uses the given key and day instead of the environment and the
// clock.
Coder::Coder(std::optional<Key> key, std::chrono::sys_days day)
    : m_fromEnvironment(false), m_key(std::move(key)), m_day(day)
{
}

std::string Coder::MakeCode(std::string text)
{
    if (text.size() > largestText)
        throw Error("the text is " + std::to_string(text.size()) + " bytes long; a code holds at most "
                    + std::to_string(largestText));
    // A coder reading the environment looks up the key setting and the clock on every call, so a
    // changed key file is used by the next code.
    const std::optional<Key> key = m_fromEnvironment ? keyFromEnvironment() : m_key;
    const std::chrono::sys_days day =
        m_fromEnvironment ? std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) : m_day;

    CodeContent content;
    content.form = canonicalForm(text);
    content.kind = key ? Kind::Signed : Kind::IntegrityOnly;
    content.dayNumber = dayNumberOf(day);
    content.nonce = freshNonce();
    // The text is moved only after canonicalForm has read it.
    content.text = std::move(text);

    BitString bits = taggedBits(content);
    // Signed codes use the caller's key; all others use publicIntegrityKey.
    const Tag tag = computeTag(key ? std::span<const unsigned char>(key->bytes()) : publicIntegrityKey(),
                               bits.bytes(bits.size()), bits.size());
    Symbols symbols = codeSymbols(std::move(bits), tag);
    symbols.push_back(checkSymbolFor(symbols));
    return groupedLetters(symbols);
}

} // namespace brindova::resultcoder
