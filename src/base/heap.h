// Heap helpers shared by the containers: the usable size of a heap block and
// the process-wide fatal stop taken when the heap refuses a block.
#pragma once

#include <stddef.h>

// The allocator's usable size of a block from malloc or realloc; 0 for null.
unsigned int blockSize(void const* block);

// Whether the process can still take this many bytes: the heap gives a
// block of that size (one is taken and given back at once) and the machine
// has that much physical memory available. Code that grows by what the
// outside sends asks before each step, so that a heap near its end (a
// 32-bit address space) or a machine near its end (a 64-bit process, whose
// heap overcommits and never says no) stops that work with an error instead
// of stopping the process or the machine.
bool heapHasRoom(size_t bytes);
// Replaces the answer of heapHasRoom (for tests); null restores the heap's.
typedef bool (*HeapRoomCheck)(size_t bytes);
void setHeapRoomCheck(HeapRoomCheck check);
// Replaces the machine's available physical memory as heapHasRoom reads it
// (for tests and test programs); null restores the system's answer.
typedef unsigned long long (*PhysicalMemoryQuery)();
void setPhysicalMemoryQuery(PhysicalMemoryQuery query);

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
