/*
 * Lays a code's fields out as bits and reads them back, refusing any pattern the writer would not
 * produce. taggedBits writes the header, then the score and round or the text bytes, then zero
 * padding, and codeSymbols appends the tag. unpackCode undoes both on symbols without the check
 * symbol, and it returns the bits the tag covers so the caller can recompute the tag.
 */
#include "CodeLayout.h"

#include "PlayDate.h"
#include "resultcoder/GameResult.h"

namespace brindova::resultcoder {

namespace {

constexpr int versionBits = 2;
constexpr int numberBits = 10;
constexpr int byteBits = 8;
constexpr int headerBits = versionBits + 1 + 1 + dayNumberBits + nonceBits;
constexpr std::size_t gameResultSymbols = (headerBits + 2 * numberBits + tagBits) / bitsPerSymbol;

static_assert((headerBits + 2 * numberBits + tagBits) % bitsPerSymbol == 0,
              "a game result fills its symbols exactly");
static_assert(GameResult::largest < (1 << numberBits));

bool fitsNumber(std::uint64_t value)
{
    return value <= static_cast<std::uint64_t>(GameResult::largest);
}

// The padding before the tag that makes the code whole symbols.
int paddingBits(std::size_t bitsBeforePadding)
{
    // With five-bit symbols, if the bits before padding plus the tag come to 103, the remainder 3
    // asks for 2 zero bits, making 105.
    const auto remainder = static_cast<int>((bitsBeforePadding + tagBits) % bitsPerSymbol);
    return remainder == 0 ? 0 : bitsPerSymbol - remainder;
}

// The text's length follows from the code's: the padding is shorter than a symbol.
std::optional<std::size_t> anyTextLength(std::size_t symbolCount)
{
    const std::size_t bits = symbolCount * bitsPerSymbol;
    const std::size_t fixedBits = headerBits + tagBits;
    if (bits < fixedBits)
        return std::nullopt;
    const std::size_t length = (bits - fixedBits) / byteBits;
    // The padding is shorter than a symbol and so shorter than a byte, so only the floor can be
    // the length. A count whose leftover bits differ from that length's padding is no text code.
    if (static_cast<int>(bits - fixedBits - length * byteBits) != paddingBits(headerBits + length * byteBits))
        return std::nullopt;
    return length;
}

} // namespace

Form canonicalForm(std::string_view text)
{
    return parseGameResult(text) ? Form::GameResult : Form::AnyText;
}

BitString taggedBits(const CodeContent& content)
{
    BitString bits;
    bits.write(formatVersion, versionBits);
    bits.write(static_cast<unsigned>(content.form), 1);
    bits.write(content.kind == Kind::Signed ? 1 : 0, 1);
    bits.write(content.dayNumber, dayNumberBits);
    bits.write(content.nonce, nonceBits);
    if (content.form == Form::GameResult) {
        const auto result = parseGameResult(content.text).value_or(GameResult{});
        bits.write(static_cast<std::uint64_t>(result.score), numberBits);
        bits.write(static_cast<std::uint64_t>(result.round), numberBits);
    } else {
        for (char byte : content.text)
            bits.write(static_cast<unsigned char>(byte), byteBits);
    }
    // Without this padding, codeSymbols would throw when the tag left a partial symbol.
    bits.write(0, paddingBits(bits.size()));
    return bits;
}

Symbols codeSymbols(BitString bits, Tag tag)
{
    bits.write(tag, tagBits);
    return bits.symbols();
}

Unpacked unpackCode(const Symbols& symbols)
{
    Unpacked unpacked;
    if (symbols.size() * bitsPerSymbol < headerBits + tagBits)
        return unpacked;
    const BitString bits(symbols);
    BitReader reader(bits);
    // Version 0 is never written: a run of zeros, which passes any weighted check, is no code.
    const auto version = reader.read(versionBits);
    if (version != formatVersion) {
        unpacked.fault = version > formatVersion ? LayoutFault::NewerVersion
                         : version > 0           ? LayoutFault::OlderVersion
                                                 : LayoutFault::Malformed;
        return unpacked;
    }
    CodeContent& content = unpacked.content;
    content.form = static_cast<Form>(reader.read(1));
    content.kind = reader.read(1) == 1 ? Kind::Signed : Kind::IntegrityOnly;
    content.dayNumber = static_cast<std::uint16_t>(reader.read(dayNumberBits));
    content.nonce = static_cast<std::uint32_t>(reader.read(nonceBits));

    if (content.form == Form::GameResult) {
        // A game result has one fixed length, so any other count is refused before its fields are
        // read.
        if (symbols.size() != gameResultSymbols)
            return unpacked;
        const auto score = reader.read(numberBits);
        const auto round = reader.read(numberBits);
        // Ten bits hold values past GameResult::largest; refusing those keeps one bit pattern per
        // result.
        if (!fitsNumber(score) || !fitsNumber(round))
            return unpacked;
        content.text = gameResultText({static_cast<int>(score), static_cast<int>(round)});
    } else {
        const auto length = anyTextLength(symbols.size());
        if (!length)
            return unpacked;
        content.text.resize(*length);
        for (char& byte : content.text)
            byte = static_cast<char>(reader.read(byteBits));
    }
    // The padding must be zero, or the same content could have several codes.
    if (reader.read(paddingBits(reader.position())) != 0)
        return unpacked;
    if (reader.bitsLeft() != tagBits)
        return unpacked;
    unpacked.taggedBitCount = reader.position();
    // These bytes and this bit count are what computeTag was given when the code was made, so the
    // tag can be recomputed from them.
    unpacked.taggedBytes = bits.bytes(reader.position());
    unpacked.tag = reader.read(tagBits);
    // Each early return above leaves the default Malformed, so None marks only a fully read code.
    unpacked.fault = LayoutFault::None;
    return unpacked;
}

std::size_t shortestCode()
{
    return longestCode(0);
}

std::size_t longestCode(std::size_t largestText)
{
    const std::size_t bits = headerBits + largestText * byteBits + tagBits;
    // Rounds up to whole symbols and adds one for the check symbol. An empty text gives the
    // shortest code, because its padding adds under five bits where a game result adds two ten-bit
    // numbers.
    return (bits + bitsPerSymbol - 1) / bitsPerSymbol + 1;
}

} // namespace brindova::resultcoder
