#include "resultcoder/Decoding.h"

#include "CheckSymbol.h"
#include "CodeLayout.h"
#include "PlayDate.h"
#include "Tag.h"
#include "resultcoder/Coder.h"

#include <variant>

namespace brindova::resultcoder {

namespace {

const std::string mistyped = "the code is damaged or mistyped";

Decoded rejected(Status status, std::string reason, Kind kind = Kind::IntegrityOnly)
{
    Decoded decoded;
    decoded.status = status;
    decoded.reason = std::move(reason);
    decoded.kind = kind;
    return decoded;
}

// The symbols of a typed code, or why it holds none that could make a code.
std::variant<Symbols, std::string> typedSymbols(std::string_view code)
{
    const std::size_t longest = longestCode(Coder::largestText);
    // Room for a dash or a blank after every symbol; anything longer is no code at all.
    if (code.size() > 2 * longest)
        return "the code is longer than any code";
    Symbols symbols;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (isSeparator(code[i]))
            continue;
        const auto value = symbolValue(code[i]);
        if (!value)
            return "the code holds a character that no code uses (character " + std::to_string(i + 1) + ")";
        symbols.push_back(*value);
    }
    if (symbols.empty())
        return "the code is empty";
    if (symbols.size() < shortestCode())
        return "the code is too short";
    if (symbols.size() > longest)
        return "the code is longer than any code";
    return symbols;
}

} // namespace

Decoded decode(std::string_view code, const std::optional<Key>& key)
{
    auto typed = typedSymbols(code);
    if (auto* reason = std::get_if<std::string>(&typed))
        return rejected(Status::Damaged, std::move(*reason));
    Symbols& symbols = std::get<Symbols>(typed);
    if (!checkSymbolHolds(symbols))
        return rejected(Status::Damaged, mistyped);
    symbols.pop_back();

    Unpacked unpacked = unpackContent(symbols);
    if (unpacked.fault == LayoutFault::OtherVersion)
        return rejected(Status::Damaged, "the code was made by another version of the coder");
    if (unpacked.fault != LayoutFault::None)
        return rejected(Status::Damaged, mistyped);

    CodeContent& content = unpacked.content;
    const bool isSigned = content.kind == Kind::Signed;
    if (isSigned && !key)
        return rejected(Status::Unverifiable, "the code is signed, but there is no key to check it", content.kind);
    const Tag expected = computeTag(isSigned ? std::span<const unsigned char>(key->bytes()) : publicIntegrityKey(),
                                    formatVersion, content.kind, content.dayNumber, content.text);
    if (!sameTag(expected, content.tag))
        return rejected(Status::NotAuthentic,
                        isSigned ? "the code was not made with this key, or it was altered"
                                 : "the code's tag does not match: it is damaged or was altered",
                        content.kind);

    Decoded decoded;
    decoded.status = Status::Valid;
    decoded.kind = content.kind;
    decoded.date = dateOfDayNumber(content.dayNumber);
    decoded.result = parseGameResult(content.text);
    decoded.text = std::move(content.text);
    return decoded;
}

} // namespace brindova::resultcoder
