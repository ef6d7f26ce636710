// brindova-replay: the game's log at the command line, for developers and the tests of the page's
// binding. `play SEED [PLAYER]` writes the log of a headless game from the session's seed;
// `verify SEED OPENED ARRIVED` reads a log from standard input and writes its verdict as one JSON
// line (OPENED and ARRIVED: the server's clock in ms when the session opened and the log arrived).
// Exit status: 0 verified (or played), 1 refused, 2 a wrong command line.
#include "replay/GameLogJson.h"
#include "replay/HeadlessPlayer.h"
#include "replay/LogVerifier.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace brindova::replay;

constexpr std::string_view usage = "usage: brindova-replay play SEED [PLAYER] | verify SEED OPENED_MS ARRIVED_MS < LOG\n"
                                   "SEED: 16 hex digits; PLAYER: a whole number\n";

template <class Number>
std::optional<Number> numberOf(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

nlohmann::json verdictJson(const Verdict& verdict)
{
    nlohmann::json flags = nlohmann::json::array();
    for (Flag flag : verdict.flags)
        flags.push_back(flagName(flag));
    return {{"verdict", verdict.verified() ? "verified" : "refused"},
            {"reason", verdict.refusal ? nlohmann::json(refusalName(*verdict.refusal)) : nlohmann::json(nullptr)},
            {"detail", verdict.detail},
            {"flags", flags},
            {"resultText", verdict.resultText},
            {"score", verdict.score},
            {"round", verdict.round}};
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    const std::optional<std::uint64_t> seed = words.size() >= 2 ? seedFromText(words[1]) : std::nullopt;
    if (seed && words[0] == "play" && words.size() <= 3) {
        const std::optional<std::uint64_t> player = words.size() == 3 ? numberOf<std::uint64_t>(words[2]) : std::uint64_t{1};
        if (player) {
            std::cout << gameLogJson(playHeadlessGame(*seed, *player)) << '\n';
            return 0;
        }
    }
    if (seed && words[0] == "verify" && words.size() == 4) {
        const std::optional<std::int64_t> opened = numberOf<std::int64_t>(words[2]);
        const std::optional<std::int64_t> arrived = numberOf<std::int64_t>(words[3]);
        if (opened && arrived) {
            const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
            const Verdict verdict = verifyLogText(text, *seed, SessionTiming{*opened, *arrived, {}});
            std::cout << verdictJson(verdict).dump() << '\n';
            return verdict.verified() ? 0 : 1;
        }
    }
    std::cerr << usage;
    return 2;
}
