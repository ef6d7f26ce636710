/*
 * Checks a typed code in stages, cheapest first: length bounds, the check symbol, the bit layout,
 * the canonical form, a key for a signed code, and then the recomputed tag. Each failure returns a
 * Decoded with a status and a reason. Once the layout has been read, the code's own kind and its
 * letters are filled in as well.
 */
#include "resultcoder/Decoding.h"

#include "CheckSymbol.h"
#include "CodeLayout.h"
#include "PlayDate.h"
#include "SymbolDecoding.h"
#include "Tag.h"
#include "TypedCode.h"
#include "resultcoder/Coder.h"

namespace brindova::resultcoder {

namespace {

const std::string mistyped = "the code is damaged or mistyped";

// The kind defaults to integrity-only for faults found before the code's own kind is read.
Decoded rejected(Status status, std::string reason, Kind kind = Kind::IntegrityOnly)
{
    Decoded decoded;
    decoded.status = status;
    decoded.reason = std::move(reason);
    decoded.kind = kind;
    return decoded;
}

std::string layoutFaultReason(LayoutFault fault)
{
    switch (fault) {
    case LayoutFault::OlderVersion:
        return "the code was made by an older version of the game, whose codes this decoder no longer reads";
    case LayoutFault::NewerVersion:
        return "the code was made by another version of the coder";
    case LayoutFault::Malformed:
    case LayoutFault::None:
        break;
    }
    return mistyped;
}

} // namespace

std::size_t longestCodeSymbols()
{
    // Computed once, on first use.
    static const std::size_t longest = longestCode(Coder::largestText);
    return longest;
}

Decoded decodeSymbols(const Symbols& symbols, const std::optional<Key>& key)
{
    if (symbols.empty())
        return rejected(Status::Damaged, "the code is empty");
    if (symbols.size() < shortestCode())
        return rejected(Status::Damaged, "the code is too short");
    if (symbols.size() > longestCodeSymbols())
        return rejected(Status::Damaged, "the code is longer than any code");
    // A typo is caught here by the check symbol, before any field is read.
    if (!checkSymbolHolds(symbols))
        return rejected(Status::Damaged, mistyped);
    // The layout covers everything but the final check symbol.
    const Symbols withoutCheck(symbols.begin(), symbols.end() - 1);
    Unpacked unpacked = unpackCode(withoutCheck);
    if (unpacked.fault != LayoutFault::None)
        return rejected(Status::Damaged, layoutFaultReason(unpacked.fault));

    CodeContent& content = unpacked.content;
    // The letters are regrouped from the symbols, so the reported code has the coder's own
    // grouping.
    const std::string code = groupedLetters(symbols);
    const bool isSigned = content.kind == Kind::Signed;
    // Anyone can tag an integrity-only code, so only this keeps a result from having two codes
    // that differ in form alone.
    if (content.form != canonicalForm(content.text)) {
        Decoded decoded = rejected(Status::NotAuthentic, "the code is not in the form the game writes for its text: it was altered",
                                   content.kind);
        decoded.code = code;
        return decoded;
    }
    // A signed code with no key is Unverifiable rather than NotAuthentic, because its tag is never
    // compared.
    if (isSigned && !key) {
        Decoded decoded = rejected(Status::Unverifiable, "the code is signed, but there is no key to check it", content.kind);
        decoded.code = code;
        return decoded;
    }
    // The tag is recomputed over the same bytes and bit count the coder tagged.
    const Tag expected = computeTag(isSigned ? std::span<const unsigned char>(key->bytes()) : publicIntegrityKey(),
                                    unpacked.taggedBytes, unpacked.taggedBitCount);
    if (!sameTag(expected, unpacked.tag)) {
        Decoded decoded = rejected(Status::NotAuthentic,
                                   isSigned ? "the code was not made with this key, or it was altered"
                                            : "the code's tag does not match: it is damaged or was altered",
                                   content.kind);
        decoded.code = code;
        return decoded;
    }

    Decoded decoded;
    decoded.status = Status::Valid;
    decoded.kind = content.kind;
    decoded.code = code;
    decoded.date = dateOfDayNumber(content.dayNumber);
    // Because of the form check above, only a game-result code's text parses here; for any other
    // text, result stays empty.
    decoded.result = parseGameResult(content.text);
    decoded.text = std::move(content.text);
    return decoded;
}

Decoded decode(std::string_view code, const std::optional<Key>& key)
{
    // The letters are read into symbols first, bounded by the longest code.
    TypedCode typed = readTypedCode(code, longestCodeSymbols());
    if (!typed.fault.empty())
        return rejected(Status::Damaged, std::move(typed.fault));
    return decodeSymbols(typed.symbols, key);
}

} // namespace brindova::resultcoder
