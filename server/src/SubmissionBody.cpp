/*
 * Checks that a submission body is valid UTF-8 and a JSON object, then cuts out its one "log"
 * member: the log's own text, plus the rest of the body with the log replaced by null. The
 * top-level keys are walked one by one. Each value is skipped by counting brackets outside strings
 * instead of being parsed, so nesting depth is bounded before any parser sees it. A missing,
 * repeated or non-object log, or broken structure, yields nothing.
 */
#include "SubmissionBody.h"

namespace brindova::server {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Scans past the JSON string starting at `at` (its opening quote); npos when it does not end.
std::size_t pastString(std::string_view text, std::size_t at)
{
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        // A backslash skips the character after it, so in "a\"b" only the last quote ends the
        // string.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

// Scans past the JSON value starting at `at`, counting nesting outside strings; npos when it is
// cut short or nested deeper than `deepest`. What the value holds is checked by its parser.
std::size_t pastValue(std::string_view text, std::size_t at, int deepest)
{
    if (at >= text.size())
        return std::string_view::npos;
    if (text[at] == '"')
        return pastString(text, at);
    if (text[at] != '{' && text[at] != '[') {
        std::size_t i = at;
        // Numbers and literals run until a comma, closing bracket or blank; even a misspelt
        // literal passes here, for the parser to refuse.
        while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !blank(text[i]))
            ++i;
        return i;
    }
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = pastString(text, i);
            if (i == std::string_view::npos)
                return i;
            // One back from the character past the closing quote, because the loop's own increment
            // moves forward again.
            --i;
        } else if (c == '{' || c == '[') {
            // With deepest 2, [[1]] is accepted and [[[1]]] refused: the third '[' makes depth 3.
            if (++depth > deepest)
                return std::string_view::npos;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return std::string_view::npos;
}

} // namespace

bool validUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned least = 0;
        if ((lead & 0xE0) == 0xC0)
            length = 2, least = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, least = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, least = 0x10000;
        else
            return false;
        if (i + length > size)
            return false;
        // Keeps only the lead byte's payload bits: for a two-byte form, 0xFF >> 3 is 0x1F, its low
        // five bits.
        unsigned code = lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

std::optional<SubmissionBody> splitSubmission(std::string_view body, int deepest)
{
    if (!validUtf8(body))
        return std::nullopt;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < body.size() && blank(body[i]))
            ++i;
    };
    skipBlanks();
    if (i >= body.size() || body[i] != '{')
        return std::nullopt;
    ++i;
    std::optional<std::pair<std::size_t, std::size_t>> log;
    for (;;) {
        skipBlanks();
        // A '}' here means an empty object, or a comma just before the close; both are refused.
        if (i < body.size() && body[i] == '}' && !log)
            return std::nullopt;
        if (i >= body.size() || body[i] != '"')
            return std::nullopt;
        const std::size_t keyEnd = pastString(body, i);
        if (keyEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = body.substr(i + 1, keyEnd - i - 2);
        i = keyEnd;
        skipBlanks();
        if (i >= body.size() || body[i] != ':')
            return std::nullopt;
        ++i;
        skipBlanks();
        const std::size_t valueStart = i;
        // One level less, because the outer object already takes one: with deepest 3, the log may
        // hold objects one level deep.
        i = pastValue(body, i, deepest - 1);
        if (i == std::string_view::npos)
            return std::nullopt;
        if (key == "log") {
            if (log || body[valueStart] != '{')
                return std::nullopt;
            log = std::pair{valueStart, i};
        }
        skipBlanks();
        if (i < body.size() && body[i] == ',') {
            ++i;
            continue;
        }
        if (i < body.size() && body[i] == '}')
            break;
        return std::nullopt;
    }
    if (!log)
        return std::nullopt;
    SubmissionBody parts;
    parts.log = body.substr(log->first, log->second - log->first);
    // For {"a":1,"log":{"t":2}}, the log is {"t":2} and the rest is {"a":1,"log":null}.
    parts.rest = std::string(body.substr(0, log->first)) + "null" + std::string(body.substr(log->second));
    return parts;
}

} // namespace brindova::server
