#pragma once

#include "CheckedInt16.h"
#include "FigureCode.h"
#include "QuestionType.h"

#include <array>
#include <string>

namespace brindova {

// The whole state of the one game a run plays. The score, the seconds left and the start
// countdown are not here: they live only as the captions of trueans, Label2 and Label3.
struct GameState {
    CheckedInt16 figureCount = 0;  // 4, 5 or 6 in play
    CheckedInt16 roundNo = 0;      // 1, 2, 3, ... in play
    std::array<FigureCode, slotCount> figures{};

    QuestionType questionType = QuestionType::ColorThenShape;
    int answerStep = 0;            // answer clicks judged in this round
    std::string shapeKey;          // the answer key: one character per answer step,
    std::string colorKey;          // "0".."3", or "5" for any
    std::string questionText;

    int revealFrame = 0;           // the frame the next reveal tick draws
    int hideFrame = 0;             // the frame the next hide tick draws
};

// The key character for "any shape" or "any colour".
inline constexpr char ANY_KEY = '5';

} // namespace brindova
