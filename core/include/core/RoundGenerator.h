#pragma once

#include "GameContext.h"
#include "QuestionType.h"

#include <string>

namespace brindova {

// The number of figures in round `roundNo` (from 1): four up to round 4, five up to round 11,
// then six. It belongs with the rounds, not the judge: game start and the round advance both
// begin a round, and both read it here.
CheckedInt16 figureCountForRound(CheckedInt16 roundNo);

// Makes a round: the figures of the row, one of ten kinds of question about them, its text and
// the answer key; then starts the reveal of the row.
class RoundGenerator {
public:
    explicit RoundGenerator(GameContext context);

    // Needs figureCount set to 4, 5 or 6.
    void question();

private:
    struct Figure {
        int shape;
        int color;
    };

    Figure drawFigure();
    void placeFigure(int slot, Figure figure);
    void appendKeys(Figure figure, Asked asked);

    void askOnePosition(const QuestionKind& kind);
    void askTwoPositions(const QuestionKind& kind);
    void askAllPositions(const QuestionKind& kind);
    int drawUnusedPosition(const std::string& usedPositions);

    GameContext m_context;
};

} // namespace brindova
