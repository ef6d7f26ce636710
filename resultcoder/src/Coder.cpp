#include "resultcoder/Coder.h"

#include "CheckSymbol.h"
#include "CodeLayout.h"
#include "PlayDate.h"
#include "Tag.h"
#include "resultcoder/Error.h"

namespace brindova::resultcoder {

Coder::Coder() = default;

Coder::Coder(std::optional<Key> key, std::chrono::sys_days day)
    : m_fromEnvironment(false), m_key(std::move(key)), m_day(day)
{
}

std::string Coder::MakeCode(std::string text)
{
    if (text.size() > largestText)
        throw Error("the text is " + std::to_string(text.size()) + " bytes long; a code holds at most "
                    + std::to_string(largestText));
    const std::optional<Key> key = m_fromEnvironment ? keyFromEnvironment() : m_key;
    const std::chrono::sys_days day =
        m_fromEnvironment ? std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) : m_day;

    CodeContent content;
    content.kind = key ? Kind::Signed : Kind::IntegrityOnly;
    content.dayNumber = dayNumberOf(day);
    content.tag = computeTag(key ? std::span<const unsigned char>(key->bytes()) : publicIntegrityKey(),
                             formatVersion, content.kind, content.dayNumber, text);
    content.text = std::move(text);

    Symbols symbols = packContent(content);
    symbols.push_back(checkSymbolFor(symbols));
    return groupedLetters(symbols);
}

} // namespace brindova::resultcoder
