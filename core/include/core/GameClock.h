#pragma once

#include "GameContext.h"
#include "ResultCoder.h"

namespace brindova {

class RoundGenerator;

// The start countdown, the game start, the 90-second game clock and the game over.
class GameClock {
public:
    GameClock(GameContext context, RoundGenerator& rounds, ResultCoderFactory& resultCoders);

    void countdownTick();
    void clockTick();

private:
    void startGame();
    void endGame();

    GameContext m_context;
    RoundGenerator& m_rounds;
    ResultCoderFactory& m_resultCoders;
};

} // namespace brindova
