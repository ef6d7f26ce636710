/*
 * Treats Label captions as whole numbers, so the countdown, the game clock and the score are kept
 * in the window's own text. Adding reads the caption, checks that the sum stays in 16-bit range
 * and writes it back, throwing InternalFault on text that is not a number or on a sum out of
 * range.
 */
#include "core/CaptionNumber.h"

#include "core/InternalFault.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace brindova {

int readCaptionNumber(WindowOperations& window, Label label)
{
    const std::string text = window.caption(label);
    int value = 0;
    // from_chars takes a leading '-' but no '+' or blanks. For "12a" it stops early, so the end
    // test rejects it, and empty text is rejected as well.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw InternalFault("the caption of " + std::string(nameOf(label)) + " is not a number: \"" + text + "\"");
    return value;
}

void writeCaptionNumber(WindowOperations& window, Label label, int value)
{
    window.setCaption(label, std::to_string(value));
}

int addToCaptionNumber(WindowOperations& window, Label label, int delta)
{
    const long long sum = static_cast<long long>(readCaptionNumber(window, label)) + delta;
    // The sum is taken in long long so the add cannot overflow int. For example, 32767 + 1 = 32768
    // throws and leaves the caption as it was.
    if (sum < INT16_MIN || sum > INT16_MAX)
        throw InternalFault("the caption of " + std::string(nameOf(label)) + " leaves its range");
    writeCaptionNumber(window, label, static_cast<int>(sum));
    return static_cast<int>(sum);
}

} // namespace brindova
