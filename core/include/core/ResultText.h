#pragma once

#include <string>
#include <string_view>

namespace brindova {

// The result text the game hands its result coder at game over, "p: 12 20": the prefix, the rounds
// won (the caption of trueans), one blank, and the round reached. Written here once: the result
// coder reads a game's result back by the same definition.
inline constexpr std::string_view resultTextPrefix = "p: ";
inline constexpr char resultTextSeparator = ' ';

inline std::string resultText(std::string_view roundsWon, std::string_view roundReached)
{
    std::string text(resultTextPrefix);
    text.append(roundsWon);
    text += resultTextSeparator;
    text.append(roundReached);
    return text;
}

} // namespace brindova
