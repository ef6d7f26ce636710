#include "resultcoder/Batch.h"

#include "CheckSymbol.h"
#include "CodeLayout.h"
#include "SymbolDecoding.h"
#include "TypedCode.h"

#include <algorithm>

namespace brindova::resultcoder {

struct BatchDecoder::Token {
    std::size_t begin = 0; // bytes in the source
    std::size_t end = 0;
    std::size_t line = 0;
    Symbols symbols;
    std::string fault; // a word that holds no code: why
};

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

Symbols symbolsOf(const std::vector<Token>& tokens, std::size_t first, std::size_t last)
{
    Symbols symbols;
    for (std::size_t i = first; i <= last; ++i)
        symbols.insert(symbols.end(), tokens[i].symbols.begin(), tokens[i].symbols.end());
    return symbols;
}

// Finds, left to right, the shortest run of words from each start that `accepts` takes for a
// code; the check symbol, kept up word by word, spares the decoder almost every try.
template <class Accepts>
void findCodes(const std::vector<Token>& tokens, std::size_t from, std::size_t to, const std::optional<Key>& key,
               Accepts accepts, std::vector<Segment>& found)
{
    const std::size_t shortest = shortestCode();
    const std::size_t longest = longestCodeSymbols();
    for (std::size_t first = from; first < to;) {
        bool taken = false;
        std::uint8_t sum = 0;
        std::size_t count = 0;
        for (std::size_t last = first; last < to && last < first + mostWordsInACode && tokens[last].fault.empty(); ++last) {
            for (std::uint8_t symbol : tokens[last].symbols)
                sum = extendWeightedSum(sum, symbol);
            count += tokens[last].symbols.size();
            if (count > longest)
                break;
            if (count < shortest || sum != 0)
                continue;
            Decoded decoded = decodeSymbols(symbolsOf(tokens, first, last), key);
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

bool looksLikeACode(std::string_view given, std::size_t symbolCount)
{
    return symbolCount >= fewestSymbolsOfAMistypedCode
        && std::any_of(given.begin(), given.end(), [](char c) { return c >= '0' && c <= '9'; });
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
    // Runs of words made of code characters and dashes, with only blanks between them.
    std::vector<Token> run;
    std::optional<Token> word;
    const auto endWord = [&] {
        if (word && !word->symbols.empty())
            run.push_back(std::move(*word));
        word.reset();
    };
    for (std::size_t at = 0; at <= line.size();) {
        const TypedCharacter character =
            at < line.size() ? typedCharacterAt(line.substr(at)) : TypedCharacter{TypedKind::Other, 0, 1};
        if (character.kind == TypedKind::Symbol || character.kind == TypedKind::Dash) {
            if (!word)
                word = Token{at, at, lineNumber, {}, {}};
            if (character.kind == TypedKind::Symbol)
                word->symbols.push_back(character.value);
            word->end = at + character.length;
        } else {
            endWord();
            if (character.kind == TypedKind::Other) {
                if (!run.empty())
                    addTokens(line, run, false);
                run.clear();
            }
        }
        at += character.length;
    }
}

void BatchDecoder::addWords(const std::vector<std::string_view>& words)
{
    std::string source;
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!source.empty())
            source += ' ';
        Token token{source.size(), source.size() + words[i].size(), i + 1, {}, {}};
        source += words[i];
        TypedCode typed = readTypedCode(words[i], longestCodeSymbols());
        if (typed.fault.empty() && typed.symbols.empty() && !words[i].empty())
            continue; // a label alone, or dashes
        token.symbols = std::move(typed.symbols);
        token.fault = std::move(typed.fault);
        tokens.push_back(std::move(token));
    }
    addTokens(source, tokens, true);
}

void BatchDecoder::addTokens(std::string_view source, const std::vector<Token>& tokens, bool reportEverything)
{
    // Valid codes first, so that a stray word before a good code cannot spoil it; then codes that
    // are whole but fail their tag; what is left over is damaged, or no code at all.
    std::vector<Segment> segments;
    findCodes(tokens, 0, tokens.size(), m_key, [](const Decoded& d) { return d.status == Status::Valid; }, segments);
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.first < b.first; });
    std::vector<Segment> whole;
    std::size_t gapStart = 0;
    for (std::size_t i = 0; i <= segments.size(); ++i) {
        const std::size_t gapEnd = i < segments.size() ? segments[i].first : tokens.size();
        findCodes(tokens, gapStart, gapEnd, m_key, [](const Decoded& d) { return !d.code.empty(); }, whole);
        if (i < segments.size())
            gapStart = segments[i].last + 1;
    }
    segments.insert(segments.end(), whole.begin(), whole.end());
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.first < b.first; });

    const auto givenText = [&](std::size_t first, std::size_t last) {
        return std::string(source.substr(tokens[first].begin, tokens[last].end - tokens[first].begin));
    };
    const auto leftOver = [&](std::size_t first, std::size_t last) {
        // A word that holds no code stands alone; words that are code characters go together.
        for (std::size_t i = first; i <= last;) {
            std::size_t end = i;
            if (tokens[i].fault.empty())
                while (end + 1 <= last && tokens[end + 1].fault.empty())
                    ++end;
            std::string given = givenText(i, end);
            const Symbols symbols = symbolsOf(tokens, i, end);
            if (reportEverything || looksLikeACode(given, symbols.size())) {
                Decoded decoded;
                if (tokens[i].fault.empty()) {
                    decoded = decodeSymbols(symbols, m_key);
                } else {
                    decoded.status = Status::Damaged;
                    decoded.reason = tokens[i].fault;
                }
                emit(std::move(given), tokens[i].line, std::move(decoded));
            }
            i = end + 1;
        }
    };
    std::size_t next = 0;
    for (Segment& segment : segments) {
        if (segment.first > next)
            leftOver(next, segment.first - 1);
        emit(givenText(segment.first, segment.last), tokens[segment.first].line, std::move(segment.decoded));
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
        const auto [first, isNew] = m_seen.try_emplace(row.decoded.code, m_rows);
        if (!isNew) {
            row.duplicateOf = first->second;
            ++m_duplicates;
        }
    }
    m_sink(row);
}

} // namespace brindova::resultcoder
