// Feeds any bytes to the game log's reader, as the results server does with what a page sends, and
// every log read to the verifier. Beyond not crashing: a text that is no log gives a reason, a log
// read writes back to a text that reads as the same log, and a verdict other than verified names its
// reason and says where the log went wrong.
#include "replay/GameLogJson.h"
#include "replay/LogVerifier.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace brindova::replay;

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LogReading reading = readGameLog(text);
    if (!reading) {
        require(!reading.detail.empty(), "a text that is no log says why");
        return 0;
    }
    const GameLog& log = *reading.log;
    const LogReading again = readGameLog(gameLogJson(log));
    require(again && *again.log == log, "a log read writes back to the same log");
    // The session as the log would fit it, and the server's clock around it.
    const auto length = static_cast<std::int64_t>(log.lengthMilliseconds());
    const Verdict verdict = verifyLog(log, log.seed, SessionTiming{0, length + 3'000, {}});
    require(verdict.verified() || !verdict.detail.empty(), "a refusal says where the log went wrong");
    require(!verdict.verified() || verdict.resultText == log.result->text, "a verified log has the replay's result");
    return 0;
}
