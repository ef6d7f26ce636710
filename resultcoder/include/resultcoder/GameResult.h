#pragma once

#include "resultcoder/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace brindova::resultcoder {

// The rounds won and the round reached, as the game writes them: "p: 12 20".
struct GameResult {
    int score = 0;
    int round = 0;

    static constexpr int largest = 999;

    bool operator==(const GameResult&) const = default;
};

// The result the text holds, when it is written exactly as the game writes one: "p: ", the
// score, one blank, the round, both plain decimals from 0 to 999 without leading zeros.
RESULTCODER_EXPORT std::optional<GameResult> parseGameResult(std::string_view text);
RESULTCODER_EXPORT std::string gameResultText(GameResult result);

} // namespace brindova::resultcoder
