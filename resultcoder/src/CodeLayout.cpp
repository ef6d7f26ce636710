#include "CodeLayout.h"

#include "BitStream.h"
#include "PlayDate.h"
#include "resultcoder/GameResult.h"

namespace brindova::resultcoder {

namespace {

constexpr int versionBits = 2;
constexpr int numberBits = 10;
constexpr int byteBits = 8;
constexpr int tagBits = tagBytes * byteBits;
constexpr int headerBits = versionBits + 1 + 1 + dayNumberBits;
constexpr std::size_t gameResultSymbols = (headerBits + 2 * numberBits + tagBits) / bitsPerSymbol;

static_assert((headerBits + 2 * numberBits + tagBits) % bitsPerSymbol == 0,
              "a game result fills its symbols exactly");
static_assert(GameResult::largest < (1 << numberBits));

enum class Form { GameResult = 0, AnyText = 1 };

void writeTag(BitWriter& writer, const Tag& tag)
{
    for (unsigned char byte : tag)
        writer.write(byte, byteBits);
}

Tag readTag(BitReader& reader)
{
    Tag tag{};
    for (auto& byte : tag)
        byte = static_cast<unsigned char>(reader.read(byteBits));
    return tag;
}

bool fitsNumber(std::uint64_t value)
{
    return value <= static_cast<std::uint64_t>(GameResult::largest);
}

// The text's length follows from the code's: the padding is shorter than a symbol.
std::optional<std::size_t> anyTextLength(std::size_t symbolCount)
{
    const std::size_t bits = symbolCount * bitsPerSymbol;
    const std::size_t fixedBits = headerBits + tagBits;
    if (bits < fixedBits)
        return std::nullopt;
    const std::size_t length = (bits - fixedBits) / byteBits;
    if (bits - fixedBits - length * byteBits >= bitsPerSymbol)
        return std::nullopt;
    return length;
}

} // namespace

Symbols packContent(const CodeContent& content)
{
    const auto result = parseGameResult(content.text);
    BitWriter writer;
    writer.write(formatVersion, versionBits);
    writer.write(static_cast<unsigned>(result ? Form::GameResult : Form::AnyText), 1);
    writer.write(content.kind == Kind::Signed ? 1 : 0, 1);
    writer.write(content.dayNumber, dayNumberBits);
    if (result) {
        writer.write(static_cast<std::uint64_t>(result->score), numberBits);
        writer.write(static_cast<std::uint64_t>(result->round), numberBits);
    } else {
        for (char byte : content.text)
            writer.write(static_cast<unsigned char>(byte), byteBits);
    }
    writeTag(writer, content.tag);
    return writer.finish();
}

Unpacked unpackContent(const Symbols& symbols)
{
    Unpacked unpacked;
    if (symbols.size() * bitsPerSymbol < headerBits)
        return unpacked;
    BitReader reader(symbols);
    // Version 0 is never written: a run of zeros, which passes any weighted check, is no code.
    const auto version = reader.read(versionBits);
    if (version != formatVersion) {
        unpacked.fault = version > formatVersion ? LayoutFault::OtherVersion : LayoutFault::Malformed;
        return unpacked;
    }
    const auto form = static_cast<Form>(reader.read(1));
    CodeContent& content = unpacked.content;
    content.kind = reader.read(1) == 1 ? Kind::Signed : Kind::IntegrityOnly;
    content.dayNumber = static_cast<std::uint16_t>(reader.read(dayNumberBits));

    if (form == Form::GameResult) {
        if (symbols.size() != gameResultSymbols)
            return unpacked;
        const auto score = reader.read(numberBits);
        const auto round = reader.read(numberBits);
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
    content.tag = readTag(reader);
    if (reader.read(static_cast<int>(reader.bitsLeft())) != 0)
        return unpacked;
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
    return (bits + bitsPerSymbol - 1) / bitsPerSymbol + 1;
}

} // namespace brindova::resultcoder
