#pragma once

#include "replay/Flag.h"
#include "replay/Refusal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindova::replay {

// What the replay of a log concluded, stored as given: verified (no reason) or refused with its
// reason, the flags of a verified game, and what the replay itself reached.
struct Verdict {
    std::optional<RefusalReason> refusal;
    // One line on where the log went wrong ("event 412: tick Timer2 at 10231.5 ms, due at 10240 ms"),
    // for the server's own log; empty for a verified log.
    std::string detail;
    std::vector<Flag> flags;  // in the order of Flag, each at most once

    // The replay's result: its result text ("p: 12 20"), score and round; empty text and zeros
    // when it did not reach game over.
    std::string resultText;
    int score = 0;
    int round = 0;

    bool verified() const { return !refusal.has_value(); }
    bool flagged(Flag flag) const;
};

} // namespace brindova::replay
