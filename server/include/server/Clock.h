#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace brindova::server {

// The server's clock, Unix time in milliseconds: an input, so that a test can stand a session's
// opening and its log's arrival apart without waiting.
using Clock = std::function<std::int64_t()>;

inline std::int64_t systemTimeMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace brindova::server
