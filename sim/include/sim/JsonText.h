#pragma once

#include <string>
#include <string_view>

namespace brindova {

// `text` as a JSON string literal in UTF-8: quotes, backslashes and control characters escaped,
// every other character kept as it is; a byte that is not valid UTF-8 becomes U+FFFD.
std::string jsonQuoted(std::string_view text);

} // namespace brindova
