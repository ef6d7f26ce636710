#pragma once

#include "resultcoder/Decoding.h"
#include "resultcoder/Export.h"
#include "resultcoder/Key.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brindova::resultcoder {

// What a collector makes of one code. Only Signed and Unsigned are results to count.
enum class Verdict {
    Signed,          // intact and signed with the collector's key
    Unsigned,        // intact, integrity-only, and unsigned codes are accepted
    UnsignedRefused, // intact, integrity-only, but only signed codes are accepted
    Damaged,         // mistyped, cut short, or no code at all
    NotAuthentic,    // altered, or made with another key
    Unverifiable,    // signed, but there is no key to check it
};

inline constexpr std::size_t verdictCount = 6;

// The most bytes a line of a collector's file may hold, far beyond any message with a code in it:
// a longer line gets one damaged row saying so, and what it holds is passed over. It bounds the
// memory a line takes, whatever it holds.
inline constexpr std::size_t longestLine = std::size_t{1} << 20;

// The name a verdict has in the collector's table: "signed", "unsigned-refused", ...
RESULTCODER_EXPORT const char* verdictName(Verdict verdict);

struct BatchRow {
    std::size_t line = 0;  // the line of the input (or the word of the command line) it starts on
    std::string given;     // the code as it was given
    Verdict verdict = Verdict::Damaged;
    Decoded decoded;
    std::optional<std::size_t> duplicateOf; // the row (from 1) that had the same code first
};

// Whether intact codes without a signature count in a collection, as every decoder of collections
// decides it: when asked to (`acceptUnsigned`), and, with no key to check signatures with, unless
// signed codes are required (`requireSigned`). Asking for both throws Error.
RESULTCODER_EXPORT bool unsignedCodesCount(bool haveKey, bool acceptUnsigned, bool requireSigned);

// Decodes many codes as a collector receives them, one row each, in order, and remembers every
// code it has seen, so that a result sent twice is flagged as a duplicate of the first.
class RESULTCODER_EXPORT BatchDecoder {
public:
    using RowSink = std::function<void(const BatchRow&)>;

    // Unsigned codes count only when `acceptUnsigned`.
    BatchDecoder(std::optional<Key> key, bool acceptUnsigned, RowSink sink);

    // A line of a file: the codes in it, with text around them that is plainly no code passed
    // over: words with a character that no code uses, and a stretch of code characters that is
    // too short for a code or holds no digit. A code-like stretch with a letter of another
    // alphabet or a fullwidth character in it (a code retyped on a Russian keyboard) is no such
    // text: it gets a damaged row naming that character and its place. A line longer than
    // `longestLine` gets one damaged row saying so; only its length is looked at.
    void addLine(std::string_view line, std::size_t lineNumber);

    // Words of a command line: each is a code, or a group of one, with its label ("Код:") passed
    // over; what is no code is reported as damaged.
    void addWords(const std::vector<std::string_view>& words);

    std::size_t rows() const { return m_rows; }
    std::size_t count(Verdict verdict) const { return m_counts[static_cast<std::size_t>(verdict)]; }
    std::size_t duplicates() const { return m_duplicates; }
    // True when there was at least one code, every code counted, and none came twice.
    bool allValidAndUnique() const;

    // A word of code characters, or of code characters and their look-alikes, in what is read.
    struct Token {
        std::uint32_t begin = 0; // bytes in the line, or in the words joined by blanks
        std::uint32_t end = 0;
        std::uint32_t firstSymbol = 0; // in m_symbols
        std::uint32_t symbolCount = 0; // a look-alike counts as one, with a stand-in value
        std::uint32_t word = 0;        // of a command line, from 1
        bool faulty = false;           // it holds a character that no code uses
        bool digit = false;            // it holds a digit
    };

private:
    // Decodes m_tokens, words of `source`: from a line when `lineNumber` is given, else from a
    // command line.
    void addTokens(std::string_view source, std::optional<std::size_t> lineNumber);
    void emit(std::string given, std::size_t line, Decoded decoded);
    // The row that had the code first, or none; remembers the code for the rows to come.
    std::optional<std::size_t> firstRowWith(const std::string& code);

    // The code of a game result, the usual code, held as its 24 symbols without the check symbol
    // (which they fix), five bits each: in a map, less than half the memory of its text.
    struct PackedCode {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        bool operator==(const PackedCode&) const = default;
    };
    struct PackedCodeHash {
        std::size_t operator()(const PackedCode& code) const noexcept;
    };

    std::optional<Key> m_key;
    bool m_acceptUnsigned;
    RowSink m_sink;
    // The words of the line or the command line being read, and their symbols, kept from one
    // line to the next so that reading a line allocates nothing once they have grown.
    std::vector<Token> m_tokens;
    std::vector<std::uint8_t> m_symbols;
    std::unordered_map<PackedCode, std::size_t, PackedCodeHash> m_seenResults;
    std::unordered_map<std::string, std::size_t> m_seen; // every other code
    std::array<std::size_t, verdictCount> m_counts{};
    std::size_t m_rows = 0;
    std::size_t m_duplicates = 0;
};

} // namespace brindova::resultcoder
