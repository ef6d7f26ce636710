// brindova-game-rate: whole headless games per second, the same program natively and in
// WebAssembly under node (run-web-bench runs both in one session). The games are those of
// bench/sim: the intro skipped, the countdown, rounds answered by a player who reads the keys
// (wins and losses), game over with a real result code. Plain: the game on the recording window;
// traced: every command through the trace session, every item formatted.
//   brindova-game-rate [SECONDS]   (each kind runs for at least SECONDS, default 2)
#include "core/ResultCoder.h"
#include "resultcoder/Coder.h"
#include "sim/SimulatedGame.h"
#include "sim/TraceSession.h"
#include "testsupport/TestPlayer.h"
#include "testsupport/WholeGames.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>

namespace brindova {
namespace {

double gamesPerSecond(double seconds, const std::function<void()>& playOne)
{
    using Clock = std::chrono::steady_clock;
    playOne(); // warm up
    const Clock::time_point start = Clock::now();
    long games = 0;
    std::chrono::duration<double> took{};
    do {
        playOne();
        ++games;
        took = Clock::now() - start;
    } while (took.count() < seconds);
    return static_cast<double>(games) / took.count();
}

} // namespace
} // namespace brindova

int main(int argc, char** argv)
{
    using namespace brindova;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    ResultCoderFactoryOf<resultcoder::Coder> resultCoders;
    const TestPlayer::Habits habits = answeringPlayer();
    const double plain = gamesPerSecond(seconds, [&] {
        SimulatedGame game(resultCoders);
        TestPlayer player(game, [&](const ScriptCommand& command) { game.execute(command); });
        player.playWholeGame(habits);
    });
    NullBuffer nothing;
    std::ostream out(&nothing);
    const double traced = gamesPerSecond(seconds, [&] {
        TraceSession session(out, resultCoders);
        TestPlayer player(session.game(), [&](const ScriptCommand& command) { session.handle(command); });
        player.playWholeGame(habits);
    });
    std::printf("plain %.1f games/s\ntraced %.1f games/s\n", plain, traced);
    return 0;
}
