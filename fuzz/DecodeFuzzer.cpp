// Feeds any bytes to the result code decoder, with and without a key, and any text to the coder.
// Beyond not crashing: every verdict but Valid gives a reason, a Valid code re-codes to the same
// text, and every text up to the largest codes to a code that decodes back to it.
#include "resultcoder/Coder.h"
#include "resultcoder/Decoding.h"
#include "resultcoder/GameResult.h"
#include "resultcoder/Key.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    decodeAny(input, std::nullopt);
    decodeAny(input, testKey());
    codeAny(input, size % 2 == 0 ? std::nullopt : testKey());
    return 0;
}
