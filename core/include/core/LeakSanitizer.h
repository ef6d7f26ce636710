#pragma once
// BRINDOVA_LEAK_SANITIZER is defined where AddressSanitizer, and with it LeakSanitizer, is built in
// (gcc says so by __SANITIZE_ADDRESS__, clang by __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define BRINDOVA_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRINDOVA_LEAK_SANITIZER 1
#endif
#endif
