// How long making and reading a code takes: a game result, and the longest text a code holds;
// and how many codes a collector's batch gets through per second, rows written and all. The
// anchor is one bare HMAC-SHA-256 over a message of a code's size, the least any check costs.
#include "resultcoder/Batch.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Decoding.h"
#include "RowWriter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

using namespace brindova::resultcoder;

constexpr std::chrono::sys_days playDay = std::chrono::year{2025} / std::chrono::March / 14;
constexpr std::size_t batchSize = 10000;

Key benchKey()
{
    std::array<unsigned char, Key::size> bytes{};
    bytes.fill(0x5A);
    return Key(bytes);
}

std::string textOfLength(std::int64_t length)
{
    return length == 0 ? std::string("p: 12 20") : std::string(static_cast<std::size_t>(length), 'q');
}

void anchorHmac(benchmark::State& state)
{
    const Key key = benchKey();
    const std::string message(48, 'm');
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        HMAC(EVP_sha256(), key.bytes().data(), static_cast<int>(Key::size),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
        benchmark::DoNotOptimize(digest);
    }
}

// What the fresh random bits of a code cost on their own.
void anchorRandomBits(benchmark::State& state)
{
    unsigned char bytes[4];
    for (auto _ : state) {
        RAND_bytes(bytes, sizeof bytes);
        benchmark::DoNotOptimize(bytes);
    }
}

void makeCode(benchmark::State& state)
{
    Coder coder(benchKey(), playDay);
    const std::string text = textOfLength(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(coder.MakeCode(text));
}

void decodeCode(benchmark::State& state)
{
    const Key key = benchKey();
    const std::string code = Coder(key, playDay).MakeCode(textOfLength(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decode(code, key));
}

// The coder the game creates reads the key file on every code.
void makeCodeFromEnvironment(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Coder().MakeCode("p: 12 20"));
}

// Lines as a collector gets them: range 0 a bare code a line, range 1 a code with a name before
// it and a remark after, as pasted from messages. Every tenth code is sent twice.
std::vector<std::string> collectedLines(bool chatty)
{
    Coder coder(benchKey(), playDay);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < batchSize; ++i) {
        const std::string code = i % 10 == 9 ? lines[i - 5] : coder.MakeCode("p: " + std::to_string(i % 40) + " 21");
        lines.push_back(chatty && i % 10 != 9 ? "Игрок " + std::to_string(i) + ": " + code + " — спасибо!" : code);
    }
    return lines;
}

void decodeBatch(benchmark::State& state)
{
    const std::vector<std::string> lines = collectedLines(state.range(0) == 1);
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        RowWriter writer(sink, RowWriter::Format::Csv);
        BatchDecoder batch(benchKey(), false, [&](const BatchRow& row) { writer.write(row); });
        for (std::size_t i = 0; i < lines.size(); ++i)
            batch.addLine(lines[i], i + 1);
        writer.finish();
        benchmark::DoNotOptimize(batch.rows());
    }
    std::fclose(sink);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batchSize));
}

} // namespace

BENCHMARK(anchorHmac);
BENCHMARK(anchorRandomBits);
// Range 0 is the game result "p: 12 20"; otherwise a text of that many bytes.
BENCHMARK(makeCode)->Arg(0)->Arg(1024);
BENCHMARK(decodeCode)->Arg(0)->Arg(1024);
BENCHMARK(makeCodeFromEnvironment);
BENCHMARK(decodeBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
