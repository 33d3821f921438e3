// Heap helpers: the room check, the usable-size query of the C runtime and
// the fatal stops.
#include "base/heap.h"

#include "base/physical_memory.h"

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
HeapRoomCheck g_roomCheck = nullptr;
PhysicalMemoryQuery g_physicalQuery = nullptr;
} // namespace

bool heapHasRoom(size_t bytes) {
    if (g_roomCheck)
        return g_roomCheck(bytes);
    unsigned long long physical = g_physicalQuery ? g_physicalQuery() : availablePhysicalMemory();
    if (bytes > physical)
        return false;
    // Volatile, so that the compiler keeps a block nobody reads.
    void* volatile block = malloc(bytes);
    if (!block)
        return false;
    free(block);
    return true;
}

void setHeapRoomCheck(HeapRoomCheck check) {
    g_roomCheck = check;
}

void setPhysicalMemoryQuery(PhysicalMemoryQuery query) {
    g_physicalQuery = query;
}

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
