#pragma once

#include "GameRandom.h"
#include "GameState.h"
#include "MediaPlayers.h"
#include "WindowOperations.h"

namespace brindova {

// What each part of the game works on: the one game state, the window, the players and the
// random source.
struct GameContext {
    GameState& state;
    WindowOperations& window;
    MediaPlayers& players;
    GameRandom& random;
};

} // namespace brindova
