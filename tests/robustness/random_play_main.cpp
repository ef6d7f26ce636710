// brindova-random-play: plays many seeded random games on the virtual clock and checks the
// game's invariants after every event. Prints the figures of the run; stops at the first game
// that breaks an invariant, prints what broke and writes that game's commands as a script that
// brindova-trace replays. With --save-all-scripts it writes every game's script there, for runs
// that replay them elsewhere (the WebAssembly build's differential test). Exit status: 0 when
// every game ran clean, 1 otherwise, 2 for bad usage.
//
//   brindova-random-play [--games N] [--first-seed S] [--script-dir DIR] [--save-all-scripts DIR]
#include "testsupport/RandomPlayTotals.h"
#include "testsupport/RandomPlayer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Options {
    std::uint64_t games = 1000;
    std::uint64_t firstSeed = 1;
    std::string scriptDir = ".";
    std::string allScriptsDir; // empty: only a broken game's script is written
};

std::optional<std::uint64_t> number(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Options> readOptions(int argc, char** argv)
{
    Options options;
    for (int index = 1; index < argc; index += 2) {
        if (index + 1 >= argc)
            return std::nullopt;
        const std::string_view name = argv[index];
        const std::string_view value = argv[index + 1];
        if (name == "--script-dir" || name == "--save-all-scripts") {
            (name == "--script-dir" ? options.scriptDir : options.allScriptsDir) = value;
            continue;
        }
        const std::optional<std::uint64_t> parsed = number(value);
        if (!parsed)
            return std::nullopt;
        if (name == "--games")
            options.games = *parsed;
        else if (name == "--first-seed")
            options.firstSeed = *parsed;
        else
            return std::nullopt;
    }
    return options;
}

std::string writeScript(const brindova::RandomGame& game, const std::string& folder)
{
    const std::string path = folder + "/random-game-" + std::to_string(game.seed) + ".script";
    std::ofstream out(path);
    out << "# The random game of seed " << game.seed << "; replay: brindova-trace < " << path << "\n";
    for (const brindova::ScriptCommand& command : game.script)
        out << command.text() << '\n';
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = readOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: brindova-random-play [--games N] [--first-seed S] [--script-dir DIR] [--save-all-scripts DIR]\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    brindova::RandomPlayTotals totals;
    const std::uint64_t report = std::max<std::uint64_t>(options->games / 10, 1);
    for (std::uint64_t seed = options->firstSeed; seed < options->firstSeed + options->games; ++seed) {
        const brindova::RandomGame game = brindova::playRandomGame(seed);
        totals.add(game);
        if (!options->allScriptsDir.empty())
            writeScript(game, options->allScriptsDir);
        if (!game.violations.empty()) {
            std::cout << "seed " << seed << " broke the game:\n";
            for (const std::string& violation : game.violations)
                std::cout << "  " << violation << '\n';
            std::cout << "its commands: " << writeScript(game, options->scriptDir) << '\n' << totals;
            return 1;
        }
        if (totals.cleanGames % static_cast<std::int64_t>(report) == 0 && seed + 1 < options->firstSeed + options->games)
            std::cout << totals.games << " games clean, " << totals.events << " events\n" << std::flush;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cout << totals << took.count() << " s of real time\n";
    return 0;
}
