// Heap helpers: the usable-size query of the C runtime and the fatal stops.
#include "base/heap.h"

#include <malloc.h>
#include <stdlib.h>

#ifdef _WIN32
extern "C" void __cdecl _assert(char const* message, char const* file, unsigned line);
#else
extern "C" void __assert_fail(char const* assertion, char const* file, unsigned int line,
                              char const* function) noexcept __attribute__((noreturn));
#endif

namespace {
// One slot for the whole process; volatile so the store survives the stop.
char const* volatile g_fatalMessage = nullptr;
} // namespace

unsigned int blockSize(void const* block) {
    if (!block)
        return 0;
#ifdef _WIN32
    return static_cast<unsigned int>(_msize(const_cast<void*>(block)));
#else
    return static_cast<unsigned int>(malloc_usable_size(const_cast<void*>(block)));
#endif
}

char const* fatalMessage() {
    return g_fatalMessage;
}

// The store to address 0 is the point of this function, so the undefined-
// behaviour checks of sanitized builds must not catch it first.
__attribute__((no_sanitize("undefined"))) void fatalStop(char const* text) {
    g_fatalMessage = text;
    // A fault the crash reporter sees as an access violation at address 0.
    int* volatile target = nullptr;
    *target = 0;
    __builtin_trap();
}

void fatalAbort(char const* text) {
    g_fatalMessage = text;
    abort();
}

void assertFailed(char const* expression, char const* file, unsigned int line) {
#ifdef _WIN32
    _assert(expression, file, line);
#else
    __assert_fail(expression, file, line, "");
#endif
    abort();
}
