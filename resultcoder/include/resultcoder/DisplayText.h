#pragma once

#include "resultcoder/Export.h"

#include <string>
#include <string_view>

namespace brindova::resultcoder {

// The text as it may go to a terminal: anyone can make a code for any text, so control
// characters, direction overrides and bytes that are not UTF-8 are shown as escapes
// (\x1B, \u{202E}) rather than let loose on the receiver's screen. A backslash shows as \\.
RESULTCODER_EXPORT std::string displayText(std::string_view text);

} // namespace brindova::resultcoder
