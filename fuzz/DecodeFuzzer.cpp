// Feeds any bytes to the result code decoder, with and without a key, and any text to the coder;
// and the bytes as lines and as words to the collector's batch decoder. Beyond not crashing:
// every verdict but Valid gives a reason, a Valid code re-codes to the same text, every text up
// to the largest codes to a code that decodes back to it, and a batch row is counted as valid
// only for a valid code and flagged as a duplicate only of an earlier row with the same code.
#include "resultcoder/Batch.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Decoding.h"
#include "resultcoder/GameResult.h"
#include "resultcoder/Key.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace brindova::resultcoder;

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

const std::optional<Key>& testKey()
{
    static const std::optional<Key> key =
        Key::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    return key;
}

const std::chrono::sys_days day{std::chrono::year{2026} / 3 / 14};

void decodeAny(std::string_view input, const std::optional<Key>& key)
{
    const Decoded decoded = decode(input, key);
    require((decoded.status == Status::Valid) == decoded.reason.empty(), "a reason exactly for every code refused");
    require(decoded.reason.find('\n') == std::string::npos, "the reason is one line");
    if (decoded.status != Status::Valid)
        return;
    require(decoded.result == parseGameResult(decoded.text), "the result is read from the text");
    require(key || decoded.kind == Kind::IntegrityOnly, "a code valid without a key is unsigned");
    const Decoded again = decode(Coder(decoded.kind == Kind::Signed ? key : std::nullopt, day).MakeCode(decoded.text), key);
    require(again.status == Status::Valid && again.text == decoded.text, "a valid code's text codes again");
}

void codeAny(std::string_view text, const std::optional<Key>& key)
{
    if (text.size() > Coder::largestText)
        return;
    const std::string code = Coder(key, day).MakeCode(std::string(text));
    const Decoded decoded = decode(code, key);
    require(decoded.status == Status::Valid, "a fresh code is valid");
    require(decoded.text == text, "a fresh code carries its text");
}

void batchAny(std::string_view input, const std::optional<Key>& key)
{
    std::vector<std::string> codes;
    const auto check = [&](const BatchRow& row) {
        const bool counted = row.verdict == Verdict::Signed || row.verdict == Verdict::Unsigned;
        require(!counted || row.decoded.status == Status::Valid, "a row counted is a valid code");
        require(row.decoded.status == Status::Valid || !row.decoded.reason.empty(), "a row refused says why");
        require(!row.duplicateOf || (*row.duplicateOf <= codes.size() && codes[*row.duplicateOf - 1] == row.decoded.code),
                "a duplicate points back at the row with its code");
        codes.push_back(row.decoded.code);
    };
    BatchDecoder lines(key, true, check);
    std::size_t number = 1;
    for (std::size_t start = 0; start <= input.size(); ++number) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        lines.addLine(input.substr(start, end - start), number);
        start = end + 1;
    }
    codes.clear();
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t end = std::min(input.find(' ', start), input.size());
        words.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    BatchDecoder(key, false, check).addWords(words);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    decodeAny(input, std::nullopt);
    decodeAny(input, testKey());
    codeAny(input, size % 2 == 0 ? std::nullopt : testKey());
    batchAny(input, size % 2 == 0 ? std::nullopt : testKey());
    return 0;
}
