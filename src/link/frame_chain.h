// The return addresses along a chain of saved frame pointers, as code built
// with frame pointers leaves them on i686: a frame pointer names the word
// that holds the caller's frame pointer, and the return address lies in the
// word just above it. The crash report walks it in a damaged process, from a
// faulting thread's registers, so no word is read before its frame pointer
// is known to lie inside the stack, aligned and above the one before it: a
// corrupt chain ends the walk, never the report.
#pragma once

#include <stdint.h>

// The stack the chain may lie in: [low, high), high being the base the
// stack grows down from.
struct StackSpan {
    uintptr_t low;
    uintptr_t high;
};

// Writes at most `most` return addresses of the chain from framePointer,
// innermost first, into returns; returns how many it wrote. The walk stops
// at a return address of 0, at a frame pointer outside the stack or out of
// line, and at one that does not lie above the frame before it.
unsigned int walkFrameChain(uintptr_t framePointer, StackSpan stack, uintptr_t* returns,
                            unsigned int most);
