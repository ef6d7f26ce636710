#pragma once

#include <cstdint>

namespace brindova::test {

// How many heap allocations the program has made so far through operator new (its plain, array
// and nothrow forms; not the over-aligned ones). A program that links this counts them; the
// difference across a call is the call's allocations.
std::uint64_t heapAllocations();

} // namespace brindova::test
