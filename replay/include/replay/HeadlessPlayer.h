#pragma once

#include "replay/GameLog.h"

#include <cstdint>

namespace brindova::replay {

// A genuine game's log, made without a page: the game on the virtual clock from the session's
// `seed`, played by a player of human pace who watches the screen (skips or watches the intro,
// presses the Question button, answers mostly right, at times wrong) and whose choices and pace
// come from `playerSeed`. The time of day starts at `secondsSinceMidnight`. The same arguments
// give the same log. Its game is over and its log verifies; it lasts about as long as a real game
// (intro, countdown, 90 seconds), lengthMilliseconds() says how long exactly.
GameLog playHeadlessGame(std::uint64_t seed, std::uint64_t playerSeed, double secondsSinceMidnight = 36000);

} // namespace brindova::replay
