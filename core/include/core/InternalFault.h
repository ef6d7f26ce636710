#pragma once

#include <stdexcept>
#include <string>

namespace brindova {

// A broken invariant of the game core: an index out of its range, a 16-bit overflow, a caption
// that does not hold a number. None can happen in play; when one does, the handler that raised
// it is abandoned and the program ends with the message.
class InternalFault : public std::runtime_error {
public:
    explicit InternalFault(const std::string& what) : std::runtime_error("internal fault: " + what) {}
};

// Checks that index lies in 0 .. size - 1 and returns it.
int checkedIndex(int index, int size, const char* what);

} // namespace brindova
