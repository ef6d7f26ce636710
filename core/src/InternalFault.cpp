/*
 * Checks an index and throws InternalFault naming the value and the range 0..size-1.
 */
#include "core/InternalFault.h"

namespace brindova {

int checkedIndex(int index, int size, const char* what)
{
    if (index < 0 || index >= size)
        throw InternalFault(std::string(what) + " " + std::to_string(index) + " is outside 0.." + std::to_string(size - 1));
    return index;
}

} // namespace brindova
