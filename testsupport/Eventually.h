#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>

namespace brindova::test {

// Between two looks at a condition that other threads bring about.
inline void pauseBriefly()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Looks at `condition` until it holds or `deadline` has passed on the steady clock, with
// `between` run between two looks: pauseBriefly, or a turn of the event loop (QtEventLoop.h)
// where the condition comes from it. A condition that never held fails naming `what` was
// awaited and for how long, so a deadline set generously costs time only when the test fails.
template <class Condition, class Between = void (*)()>
::testing::AssertionResult eventually(std::string_view what, Condition&& condition,
                                      std::chrono::milliseconds deadline, Between&& between = pauseBriefly)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (condition())
            return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() - start >= deadline)
            break;
        between();
    }
    if (condition())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << deadline.count() << " ms for " << what
                                         << ", which did not come";
}

} // namespace brindova::test
