#pragma once

#include "GameEvents.h"
#include "GameState.h"
#include "MediaPlayers.h"
#include "RandomSource.h"
#include "ResultCoder.h"
#include "TimeOfDay.h"
#include "WindowOperations.h"

#include <cstdint>
#include <memory>

namespace brindova {

class GameRandom;
class RoundGenerator;
class AnswerJudge;
class GameClock;
class FigureAnimation;
class IntroSequence;

// What the game acts on and draws from; all of it outlives the core.
struct GameServices {
    WindowOperations& window;
    MediaPlayers& players;
    ResultCoderFactory& resultCoders;
    TimeOfDay& timeOfDay;
    RandomSource& randomSource;
};

// The game: its state, and one entry point for each of the ten events the window delivers.
// Every handler runs to its end; an InternalFault (or any error of a service) abandons it.
class GameCore : public GameEvents {
public:
    explicit GameCore(GameServices services);
    ~GameCore() override;
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    // The intro.
    void load() override;
    void label4Click() override;
    void mediaPlayer1EndOfStream() override;
    // The start countdown and the game clock.
    void timer4Tick() override;
    void timer5Tick() override;
    // The figures of a round and the Question button.
    void timer1Tick(int index) override;
    void command1Click() override;
    void timer2Tick() override;
    // The answer and the pause before the next round.
    void image1Click(int index) override;
    void timer3Tick() override;

    const GameState& state() const { return m_state; }

private:
    GameState m_state;
    std::unique_ptr<GameRandom> m_random;
    std::unique_ptr<RoundGenerator> m_rounds;
    std::unique_ptr<AnswerJudge> m_judge;
    std::unique_ptr<GameClock> m_clock;
    std::unique_ptr<FigureAnimation> m_animation;
    std::unique_ptr<IntroSequence> m_intro;
};

} // namespace brindova
