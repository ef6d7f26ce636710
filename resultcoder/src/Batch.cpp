#include "resultcoder/Batch.h"

#include "CheckSymbol.h"
#include "CodeLayout.h"
#include "SymbolDecoding.h"
#include "TypedCode.h"
#include "resultcoder/Error.h"

#include <algorithm>
#include <iterator>

namespace brindova::resultcoder {

namespace {

// A code read out in groups may be typed as many words; one read symbol by symbol is the most.
constexpr std::size_t mostWordsInACode = 64;
// Shorter than this, or without a digit, a stretch of code characters in a line is taken for
// words, a date or a number around the codes, not for a code.
constexpr std::size_t fewestSymbolsOfAMistypedCode = 15;

using Token = BatchDecoder::Token;

struct Segment {
    std::size_t first = 0; // tokens [first, last]
    std::size_t last = 0;
    Decoded decoded;
};

Symbols symbolsOf(const std::vector<Token>& tokens, const std::vector<std::uint8_t>& symbols, std::size_t first,
                  std::size_t last)
{
    return Symbols(symbols.begin() + tokens[first].firstSymbol,
                   symbols.begin() + tokens[last].firstSymbol + tokens[last].symbolCount);
}

// Finds, left to right, the shortest run of words from each start that `accepts` takes for a
// code; the check symbol, kept up word by word, spares the decoder almost every try.
template <class Accepts>
void findCodes(const std::vector<Token>& tokens, const std::vector<std::uint8_t>& symbols, std::size_t from,
               std::size_t to, const std::optional<Key>& key, Accepts accepts, std::vector<Segment>& found)
{
    const std::size_t shortest = shortestCode();
    const std::size_t longest = longestCodeSymbols();
    for (std::size_t first = from; first < to;) {
        bool taken = false;
        std::uint8_t sum = 0;
        std::size_t count = 0;
        for (std::size_t last = first; last < to && last < first + mostWordsInACode && !tokens[last].faulty; ++last) {
            const auto begin = symbols.begin() + tokens[last].firstSymbol;
            for (auto symbol = begin; symbol != begin + tokens[last].symbolCount; ++symbol)
                sum = extendWeightedSum(sum, *symbol);
            count += tokens[last].symbolCount;
            if (count > longest)
                break;
            if (count < shortest || sum != 0)
                continue;
            Decoded decoded = decodeSymbols(symbolsOf(tokens, symbols, first, last), key);
            if (accepts(decoded)) {
                found.push_back({first, last, std::move(decoded)});
                first = last + 1;
                taken = true;
                break;
            }
        }
        if (!taken)
            ++first;
    }
}

Decoded damaged(std::string reason)
{
    Decoded decoded;
    decoded.status = Status::Damaged;
    decoded.reason = std::move(reason);
    return decoded;
}

} // namespace

const char* verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Signed: return "signed";
    case Verdict::Unsigned: return "unsigned";
    case Verdict::UnsignedRefused: return "unsigned-refused";
    case Verdict::Damaged: return "damaged";
    case Verdict::NotAuthentic: return "not-authentic";
    case Verdict::Unverifiable: return "unverifiable";
    }
    return "damaged";
}

bool unsignedCodesCount(bool haveKey, bool acceptUnsigned, bool requireSigned)
{
    if (acceptUnsigned && requireSigned)
        throw Error("accepting codes without a signature and requiring signed ones contradict each other");
    return acceptUnsigned || (!haveKey && !requireSigned);
}

BatchDecoder::BatchDecoder(std::optional<Key> key, bool acceptUnsigned, RowSink sink)
    : m_key(std::move(key)), m_acceptUnsigned(acceptUnsigned), m_sink(std::move(sink))
{
}

bool BatchDecoder::allValidAndUnique() const
{
    return m_rows > 0 && count(Verdict::Signed) + count(Verdict::Unsigned) == m_rows && m_duplicates == 0;
}

void BatchDecoder::addLine(std::string_view line, std::size_t lineNumber)
{
    if (line.size() > longestLine) {
        emit({}, lineNumber,
             damaged("the line is longer than " + std::to_string(longestLine)
                     + " bytes, the most a line may hold, and was passed over"));
        return;
    }
    // Runs of words with only blanks and dashes between them; a word is code characters and their
    // look-alikes. Anything else ends a run, and so does a word made of letters of another
    // alphabet alone, which is text: but for a group of five or fewer between two dashes, as a
    // group of a code retyped wholly in look-alikes stands.
    m_tokens.clear();
    m_symbols.clear();
    std::optional<Token> word;
    bool wordHasCodeCharacter = false;
    bool dashBeforeWord = false;
    std::size_t wordCharacters = 0;
    TypedKind previous = TypedKind::Blank;
    const auto endRun = [&] {
        if (!m_tokens.empty())
            addTokens(line, lineNumber);
        m_tokens.clear();
        m_symbols.clear();
    };
    const auto endWord = [&](TypedKind next) {
        if (!word)
            return;
        const bool groupOfLookAlikes = dashBeforeWord && next == TypedKind::Dash && wordCharacters <= groupLength;
        if (wordHasCodeCharacter || groupOfLookAlikes) {
            m_tokens.push_back(*word);
        } else {
            m_symbols.resize(word->firstSymbol);
            endRun();
        }
        word.reset();
    };
    for (std::size_t at = 0; at <= line.size();) {
        const TypedCharacter character =
            at < line.size() ? typedCharacterAt(line.substr(at)) : TypedCharacter{TypedKind::Other, 0, 1};
        if (character.kind == TypedKind::Symbol || character.kind == TypedKind::LookAlike) {
            if (!word) {
                word = Token{static_cast<std::uint32_t>(at), 0, static_cast<std::uint32_t>(m_symbols.size())};
                wordHasCodeCharacter = false;
                dashBeforeWord = previous == TypedKind::Dash;
                wordCharacters = 0;
            }
            const bool symbol = character.kind == TypedKind::Symbol;
            m_symbols.push_back(symbol ? character.value : 0);
            ++word->symbolCount;
            word->end = static_cast<std::uint32_t>(at + character.length);
            word->faulty = word->faulty || !symbol;
            word->digit = word->digit || character.digit;
            wordHasCodeCharacter = wordHasCodeCharacter || symbol || character.fullwidth;
            ++wordCharacters;
        } else {
            endWord(character.kind);
            if (character.kind == TypedKind::Other)
                endRun();
        }
        previous = character.kind;
        at += character.length;
    }
}

void BatchDecoder::addWords(const std::vector<std::string_view>& words)
{
    std::string source;
    m_tokens.clear();
    m_symbols.clear();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!source.empty())
            source += ' ';
        Token token{static_cast<std::uint32_t>(source.size()), static_cast<std::uint32_t>(source.size() + words[i].size()),
                    static_cast<std::uint32_t>(m_symbols.size()), 0, static_cast<std::uint32_t>(i + 1)};
        source += words[i];
        const TypedCode typed = readTypedCode(words[i], longestCodeSymbols());
        if (typed.fault.empty() && typed.symbols.empty() && !words[i].empty())
            continue; // a label alone, or dashes
        token.faulty = !typed.fault.empty();
        token.symbolCount = static_cast<std::uint32_t>(typed.symbols.size());
        m_symbols.insert(m_symbols.end(), typed.symbols.begin(), typed.symbols.end());
        m_tokens.push_back(token);
    }
    addTokens(source, std::nullopt);
}

void BatchDecoder::addTokens(std::string_view source, std::optional<std::size_t> lineNumber)
{
    const std::vector<Token>& tokens = m_tokens;
    const std::vector<std::uint8_t>& symbols = m_symbols;
    // Valid codes first, so that a stray word before a good code cannot spoil it; then codes that
    // are whole but fail their tag; what is left over is damaged, or no code at all.
    std::vector<Segment> segments;
    findCodes(tokens, symbols, 0, tokens.size(), m_key, [](const Decoded& d) { return d.status == Status::Valid; }, segments);
    std::vector<Segment> whole;
    std::size_t gapStart = 0;
    for (std::size_t i = 0; i <= segments.size(); ++i) {
        const std::size_t gapEnd = i < segments.size() ? segments[i].first : tokens.size();
        findCodes(tokens, symbols, gapStart, gapEnd, m_key, [](const Decoded& d) { return !d.code.empty(); }, whole);
        if (i < segments.size())
            gapStart = segments[i].last + 1;
    }
    segments.insert(segments.end(), std::make_move_iterator(whole.begin()), std::make_move_iterator(whole.end()));
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.first < b.first; });

    const auto givenText = [&](std::size_t first, std::size_t last) {
        return std::string(source.substr(tokens[first].begin, tokens[last].end - tokens[first].begin));
    };
    const auto rowLine = [&](std::size_t token) { return lineNumber ? *lineNumber : std::size_t{tokens[token].word}; };
    const auto leftOver = [&](std::size_t first, std::size_t last) {
        // In a line, neighbouring words go together; a stretch too short for a code, or without
        // a digit, is text. On a command line every word is reported: one that holds no code
        // stands alone, and words of code characters go together.
        for (std::size_t i = first; i <= last;) {
            std::size_t end = i;
            if (lineNumber || !tokens[i].faulty)
                while (end + 1 <= last && (lineNumber || !tokens[end + 1].faulty))
                    ++end;
            std::size_t count = 0;
            bool digit = false;
            bool faulty = false;
            for (std::size_t k = i; k <= end; ++k) {
                count += tokens[k].symbolCount;
                digit = digit || tokens[k].digit;
                faulty = faulty || tokens[k].faulty;
            }
            if (!lineNumber || (count >= fewestSymbolsOfAMistypedCode && digit)) {
                std::string given = givenText(i, end);
                Decoded decoded;
                if (!faulty)
                    decoded = decodeSymbols(symbolsOf(tokens, symbols, i, end), m_key);
                else if (lineNumber)
                    decoded = damaged(strayCharacterFault(given));
                else
                    decoded = damaged(readTypedCode(given, longestCodeSymbols()).fault);
                emit(std::move(given), rowLine(i), std::move(decoded));
            }
            i = end + 1;
        }
    };
    std::size_t next = 0;
    for (Segment& segment : segments) {
        if (segment.first > next)
            leftOver(next, segment.first - 1);
        emit(givenText(segment.first, segment.last), rowLine(segment.first), std::move(segment.decoded));
        next = segment.last + 1;
    }
    if (next < tokens.size())
        leftOver(next, tokens.size() - 1);
}

void BatchDecoder::emit(std::string given, std::size_t line, Decoded decoded)
{
    BatchRow row;
    row.line = line;
    row.given = std::move(given);
    switch (decoded.status) {
    case Status::Valid:
        if (decoded.kind == Kind::Signed) {
            row.verdict = Verdict::Signed;
        } else if (m_acceptUnsigned) {
            row.verdict = Verdict::Unsigned;
        } else {
            row.verdict = Verdict::UnsignedRefused;
            decoded.reason = "the code is integrity-only (not signed), and only signed codes are accepted";
        }
        break;
    case Status::Damaged: row.verdict = Verdict::Damaged; break;
    case Status::NotAuthentic: row.verdict = Verdict::NotAuthentic; break;
    case Status::Unverifiable: row.verdict = Verdict::Unverifiable; break;
    }
    row.decoded = std::move(decoded);
    ++m_rows;
    ++m_counts[static_cast<std::size_t>(row.verdict)];
    if (!row.decoded.code.empty()) {
        row.duplicateOf = firstRowWith(row.decoded.code);
        if (row.duplicateOf)
            ++m_duplicates;
    }
    m_sink(row);
}

std::size_t BatchDecoder::PackedCodeHash::operator()(const PackedCode& code) const noexcept
{
    return std::hash<std::uint64_t>()(code.high * 0x9E3779B97F4A7C15u ^ code.low);
}

std::optional<std::size_t> BatchDecoder::firstRowWith(const std::string& code)
{
    // The code as the coder writes it: capitals in dashed groups of five.
    constexpr std::size_t resultSymbols = 25;
    if (code.size() == resultSymbols + resultSymbols / groupLength - 1) {
        PackedCode packed;
        std::size_t symbols = 0;
        for (char letter : code) {
            if (letter == '-' || symbols == resultSymbols - 1)
                continue;
            const std::uint64_t value = symbolValue(letter).value_or(0);
            if (symbols < 12)
                packed.high = packed.high << bitsPerSymbol | value;
            else
                packed.low = packed.low << bitsPerSymbol | value;
            ++symbols;
        }
        const auto [first, isNew] = m_seenResults.try_emplace(packed, m_rows);
        return isNew ? std::nullopt : std::optional<std::size_t>(first->second);
    }
    const auto [first, isNew] = m_seen.try_emplace(code, m_rows);
    return isNew ? std::nullopt : std::optional<std::size_t>(first->second);
}

} // namespace brindova::resultcoder
