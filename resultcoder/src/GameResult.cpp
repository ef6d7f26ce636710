/*
 * Reads and writes a game result's text, accepting only what gameResultText writes, so texts and
 * results match one to one.
 */
#include "resultcoder/GameResult.h"

#include "core/ResultText.h"

#include <algorithm>
#include <charconv>

namespace brindova::resultcoder {

namespace {

// A plain decimal as the game writes one: 1 to 3 digits, no sign, no leading zero.
std::optional<int> plainNumber(std::string_view digits)
{
    const auto isDigit = [](char letter) { return letter >= '0' && letter <= '9'; };
    // Up to 3 digits with no leading zero: "7" and "42" pass, while "07", "+7" and "1000" fail.
    if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), isDigit)
        || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    int value = 0;
    // The digits are already checked and come to at most 999, so from_chars cannot fail here.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

} // namespace

std::optional<GameResult> parseGameResult(std::string_view text)
{
    if (!text.starts_with(resultTextPrefix))
        return std::nullopt;
    text.remove_prefix(resultTextPrefix.size());
    const auto blank = text.find(resultTextSeparator);
    if (blank == std::string_view::npos)
        return std::nullopt;
    const auto score = plainNumber(text.substr(0, blank));
    // Whatever follows the separator, another separator included, must be one plain number.
    const auto round = plainNumber(text.substr(blank + 1));
    if (!score || !round)
        return std::nullopt;
    return GameResult{*score, *round};
}

std::string gameResultText(GameResult result)
{
    return resultText(std::to_string(result.score), std::to_string(result.round));
}

} // namespace brindova::resultcoder
