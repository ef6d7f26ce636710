#pragma once

#include "resultcoder/Coder.h"

#include <string>

namespace brindova {

class FatalErrorReport;

// The result coder as the game uses it: a fault of the coder reaches the player in Russian,
// with the coder's own message in parentheses.
class ExplainedResultCoder {
public:
    std::string MakeCode(std::string text);

private:
    resultcoder::Coder m_coder;
};

// Checks the key setting as the program starts, since a broken one found only at game over
// would cost the player a whole game and its result. A broken setting goes to `report`, and the
// answer is true: the game must not start.
bool refusedForTheKeySetting(FatalErrorReport& report);

} // namespace brindova
