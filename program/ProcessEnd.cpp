/*
 * Flushes every output stream, runs a leak check in sanitizer builds, then ends at once.
 */
#include "program/ProcessEnd.h"

#include "core/LeakSanitizer.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#ifdef BRINDOVA_LEAK_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace brindova {

void endProcess(int status)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#ifdef BRINDOVA_LEAK_SANITIZER
    __lsan_do_leak_check();
#endif
    // _Exit runs no atexit handlers or static destructors, hence the flushes above.
    std::_Exit(status);
}

} // namespace brindova
