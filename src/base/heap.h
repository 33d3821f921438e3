// Heap helpers shared by the containers: the usable size of a heap block and
// the process-wide fatal stop taken when the heap refuses a block.
#pragma once

#include <stddef.h>

// The allocator's usable size of a block from malloc or realloc; 0 for null.
unsigned int blockSize(void const* block);

// The text of the last fatal failure, or null while there was none. The crash
// reporter reads it.
char const* fatalMessage();

// Stores the text in the fatal-message slot and stops the process by a write
// to address 0 followed by a trap (the crash reporter catches it).
[[noreturn]] void fatalStop(char const* text);

// Stores the text in the fatal-message slot and calls the C library's abort.
[[noreturn]] void fatalAbort(char const* text);

// Reports a broken invariant through the C library's assertion handler, which
// ends the process. Checked in every build, NDEBUG or not.
[[noreturn]] void assertFailed(char const* expression, char const* file, unsigned int line);
