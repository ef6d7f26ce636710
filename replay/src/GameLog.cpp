/*
 * Defines the log's length in time and the verdict's lookup of a flag.
 */
#include "replay/GameLog.h"

#include "replay/Verdict.h"

#include <algorithm>

namespace brindova::replay {

double GameLog::lengthMilliseconds() const
{
    // With fewer than two events there is no span, so the length is 0.
    if (events.size() < 2)
        return 0;
    return events.back().milliseconds - events.front().milliseconds;
}

bool Verdict::flagged(Flag flag) const
{
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

} // namespace brindova::replay
