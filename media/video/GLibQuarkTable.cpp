// Compiled into every program that plays media (an interface source of brindova_media), and empty
// but under LeakSanitizer.
//
// GLib keeps the names of its quarks in one table that it makes, 2048 entries (16384 bytes) long,
// as the library loads. The 2048th quark makes a longer table and drops the first one on purpose
// ("this leaks the old quarks array", gquark.c: readers look it up without a lock). GStreamer
// makes that many quarks only where many plugins are installed, as on most desktops
// (gstreamer1.0-libav, -plugins-bad, -plugins-ugly): there LeakSanitizer reports the dropped
// table as "Direct leak of 16384 byte(s) ... g_malloc", allocated in GLib's constructor. No entry
// of tests/sanitizers/lsan.supp can name it: libglib is stripped and built without frame pointers,
// so the stack LeakSanitizer keeps ends at g_malloc or runs astray, and an entry for g_malloc or
// for the whole library would hide every leak of a GLib or GStreamer object too, ours among them.
// So the table itself is marked as no leak while it is still GLib's own, before main: found among
// the words of libglib's writable data as the heap block of that size whose entries are the names
// of the first quarks, and nothing else is exempted.
#include "core/LeakSanitizer.h"

#ifdef BRINDOVA_LEAK_SANITIZER

#include <glib.h>
#include <link.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t firstTableEntries = 2048;

bool isQuarkTable(std::uintptr_t word)
{
    const auto* candidate = reinterpret_cast<const void*>(word);
    if (!__sanitizer_get_ownership(candidate)
        || __sanitizer_get_allocated_size(candidate) != firstTableEntries * sizeof(char*))
        return false;
    const auto* table = static_cast<const char* const*>(candidate);
    // Entry 0 is the empty quark; GLib's own constructor has made the next ones.
    if (table[0] != nullptr || !g_quark_to_string(1))
        return false;
    for (GQuark quark = 1; quark <= 16 && g_quark_to_string(quark); ++quark) {
        if (table[quark] != g_quark_to_string(quark))
            return false;
    }
    return true;
}

int markQuarkTableIn(dl_phdr_info* library, std::size_t, void* marked)
{
    if (!library->dlpi_name || !std::strstr(library->dlpi_name, "/libglib-2.0.so"))
        return 0;
    for (int index = 0; index < library->dlpi_phnum; ++index) {
        const ElfW(Phdr)& segment = library->dlpi_phdr[index];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W))
            continue;
        const std::uintptr_t begin = library->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t end = begin + segment.p_memsz;
        for (std::uintptr_t at = (begin + sizeof(void*) - 1) & ~(sizeof(void*) - 1); at + sizeof(void*) <= end;
             at += sizeof(void*)) {
            const std::uintptr_t word = *reinterpret_cast<const std::uintptr_t*>(at);
            if (isQuarkTable(word)) {
                __lsan_ignore_object(reinterpret_cast<const void*>(word));
                *static_cast<bool*>(marked) = true;
                return 1;
            }
        }
    }
    return 1;
}

// Runs after the constructors of the libraries, GLib's among them, and before main.
[[maybe_unused]] const bool quarkTableMarked = [] {
    bool marked = false;
    dl_iterate_phdr(&markQuarkTableIn, &marked);
    if (!marked)
        std::fputs("brindova: GLib's first quark table was not found: LeakSanitizer may report it\n", stderr);
    return marked;
}();

} // namespace

#endif
