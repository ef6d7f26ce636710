#pragma once

#include "resultcoder/Decoding.h"
#include "resultcoder/Export.h"
#include "resultcoder/Key.h"

#include <array>
#include <cstddef>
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

// The name a verdict has in the collector's table: "signed", "unsigned-refused", ...
RESULTCODER_EXPORT const char* verdictName(Verdict verdict);

struct BatchRow {
    std::size_t line = 0;  // the line of the input (or the word of the command line) it starts on
    std::string given;     // the code as it was given
    Verdict verdict = Verdict::Damaged;
    Decoded decoded;
    std::optional<std::size_t> duplicateOf; // the row (from 1) that had the same code first
};

// Decodes many codes as a collector receives them, one row each, in order, and remembers every
// code it has seen, so that a result sent twice is flagged as a duplicate of the first.
class RESULTCODER_EXPORT BatchDecoder {
public:
    using RowSink = std::function<void(const BatchRow&)>;

    // Unsigned codes count only when `acceptUnsigned`.
    BatchDecoder(std::optional<Key> key, bool acceptUnsigned, RowSink sink);

    // A line of a file: the codes in it, with text around them that is plainly no code passed
    // over: words with a character that no code uses, and a stretch of code characters that is
    // too short for a code or holds no digit.
    void addLine(std::string_view line, std::size_t lineNumber);

    // Words of a command line: each is a code, or a group of one, with its label ("Код:") passed
    // over; what is no code is reported as damaged.
    void addWords(const std::vector<std::string_view>& words);

    std::size_t rows() const { return m_rows; }
    std::size_t count(Verdict verdict) const { return m_counts[static_cast<std::size_t>(verdict)]; }
    std::size_t duplicates() const { return m_duplicates; }
    // True when there was at least one code, every code counted, and none came twice.
    bool allValidAndUnique() const;

    struct Token;

private:
    void addTokens(std::string_view source, const std::vector<Token>& tokens, bool reportEverything);
    void emit(std::string given, std::size_t line, Decoded decoded);

    std::optional<Key> m_key;
    bool m_acceptUnsigned;
    RowSink m_sink;
    std::unordered_map<std::string, std::size_t> m_seen;
    std::array<std::size_t, verdictCount> m_counts{};
    std::size_t m_rows = 0;
    std::size_t m_duplicates = 0;
};

} // namespace brindova::resultcoder
