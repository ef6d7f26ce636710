#pragma once

#include <string>
#include <vector>

namespace brindova::server {

// `play LINK [--games N] [--send-after SECONDS]`: plays N games through a study link as a page
// would, all at once: opens each session, plays it headless on the session's seed, sends its log
// once the game's real length has passed since the session opened (or after SECONDS), and prints
// each game's code and verdict. Exit status 0 when every game was verified.
int playCommand(const std::vector<std::string>& words);

} // namespace brindova::server
