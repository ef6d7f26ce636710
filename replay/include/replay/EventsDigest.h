#pragma once

#include "replay/GameLog.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brindova::replay {

// The SHA-256 of a text, as 64 lowercase hex digits. Natively only (OpenSSL's libcrypto): the page
// makes the same digest with Web Crypto.
std::string sha256Hex(std::string_view text);

// The digest of the log's first `count` events as a clock report carries it: sha256Hex of
// eventsText(log, count).
std::string eventsDigest(const GameLog& log, std::size_t count);

// eventsDigest for each of `counts` (in their order), the log's text written and hashed once
// whatever the number of counts: what the replay does for a game's every report.
std::vector<std::string> eventsDigests(const GameLog& log, const std::vector<std::size_t>& counts);

} // namespace brindova::replay
