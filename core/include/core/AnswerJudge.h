#pragma once

#include "GameContext.h"

namespace brindova {

class RoundGenerator;

// Judges the answer clicks of a round step by step, keeps the score, and after a short pause
// starts the next round.
class AnswerJudge {
public:
    AnswerJudge(GameContext context, RoundGenerator& rounds);

    // A click on the answer image Image1(index), which stands for figure code `index`.
    void judge(int index);
    // The tick of the pause timer.
    void advanceRound();

private:
    bool satisfiesStep(int index) const;
    void loseRound();
    void winRound();

    GameContext m_context;
    RoundGenerator& m_rounds;
};

} // namespace brindova
