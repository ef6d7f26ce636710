/*
 * Builds the game's parts on one GameContext and sends each window event to the part that handles
 * it. m_random is created in the initialiser list because the context refers to *m_random. The
 * round generator is made before the judge and the clock, which hold references to it. The
 * destructor is defaulted here, where the part types are complete.
 */
#include "core/GameCore.h"

#include "core/AnswerJudge.h"
#include "core/FigureAnimation.h"
#include "core/GameClock.h"
#include "core/GameRandom.h"
#include "core/IntroSequence.h"
#include "core/RoundGenerator.h"

namespace brindova {

GameCore::GameCore(GameServices services)
    : m_random(std::make_unique<GameRandom>(services.randomSource, services.timeOfDay))
{
    // Every part is built from this same context, with m_state, the window, the players and the
    // random source.
    const GameContext context{m_state, services.window, services.players, *m_random};
    m_rounds = std::make_unique<RoundGenerator>(context);
    m_judge = std::make_unique<AnswerJudge>(context, *m_rounds);
    m_clock = std::make_unique<GameClock>(context, *m_rounds, services.resultCoders);
    m_animation = std::make_unique<FigureAnimation>(context);
    m_intro = std::make_unique<IntroSequence>(context);
}

GameCore::~GameCore() = default;

void GameCore::load() { m_intro->load(); }
// Clicking SKIP and the end of the intro video both take the same path, endIntro.
void GameCore::label4Click() { m_intro->endIntro(); }
void GameCore::mediaPlayer1EndOfStream() { m_intro->endIntro(); }

void GameCore::timer4Tick() { m_clock->countdownTick(); }
void GameCore::timer5Tick() { m_clock->clockTick(); }

void GameCore::timer1Tick(int index) { m_animation->revealTick(index); }
void GameCore::command1Click() { m_animation->questionButtonClick(); }
void GameCore::timer2Tick() { m_animation->hideTick(); }

void GameCore::image1Click(int index) { m_judge->judge(index); }
// Timer3 is started by the judge when a round ends; its tick builds the next round.
void GameCore::timer3Tick() { m_judge->advanceRound(); }


} // namespace brindova
