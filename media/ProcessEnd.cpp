/*
 * Ends the process at once with the given status, skipping destructors and exit handlers, after
 * flushing every output stream.
 */
#include "media/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#define BRINDOVA_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRINDOVA_LEAK_SANITIZER 1
#endif
#endif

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
    // _Exit skips the sanitizer's leak check at exit, so it is run here.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace brindova
