// The return addresses along a chain of saved frame pointers, as code built
// with frame pointers leaves them on i686: a frame pointer names the word
// that holds the caller's frame pointer, and the return address lies in the
// word just above it. The crash report walks it in a damaged process, from a
// faulting thread's registers, so no word is read before its frame pointer
// is known to lie inside the stack, aligned and above the one before it: a
// corrupt chain ends the walk, never the report. Beside it, the test that a
// word on the stack is a return address into a module's code.
#pragma once

#include <stdint.h>

// The stack the chain may lie in: [low, high), high being the base the
// stack grows down from.
struct StackSpan {
    uintptr_t low;
    uintptr_t high;
};

// A module's code: [low, high).
struct CodeSpan {
    uintptr_t low;
    uintptr_t high;
    bool holds(uintptr_t address) const { return address >= low && address < high; }
};

// Whether address, inside code, directly follows one of the x86 call
// instructions there (a relative call, or an indirect one through a
// register or memory): a return address a call left on the stack, not just
// any word that points into the code. Only bytes inside code are read.
bool followsCall(uintptr_t address, CodeSpan code);

// Writes at most `most` return addresses of the chain from framePointer,
// innermost first, into returns; returns how many it wrote. The walk stops
// at a return address of 0, at a frame pointer outside the stack or out of
// line, and at one that does not lie above the frame before it.
unsigned int walkFrameChain(uintptr_t framePointer, StackSpan stack, uintptr_t* returns,
                            unsigned int most);
