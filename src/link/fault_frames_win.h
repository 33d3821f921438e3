// The frames of a fault, walked from the faulting thread's own registers
// (the exception's context record) instead of from the crash handler's: a
// capture from inside the handler reaches the fault only across the
// system's exception dispatch, which it does not always cross (on i686
// under Wine it listed nothing at all).
#pragma once

#include <windows.h>

#include "link/frame_chain.h"

#include <stdint.h>

// The stack of the thread that calls it.
StackSpan currentThreadStack();

// Writes at most `most` code addresses into frames, the faulting
// instruction's first and then the return address of each caller outward;
// returns how many it wrote. Only the faulting thread's stack is read, and
// only within its bounds (the walk may run on another thread).
unsigned int walkFaultFrames(CONTEXT const* fault, StackSpan stack, uintptr_t* frames,
                             unsigned int most);

// Whether the fault, as the system hands it on, reaches the given code
// before any handler outside it that might take it: the fault lies in that
// code, or, walking outward from it, a frame of that code comes before a
// frame with a handler of its own (x86_64 unwind tables) and before the
// thread's innermost registered handler frame (the i686 handler chain, and
// the frames some x86_64 systems keep in the same list). A fault that a
// system function raises and handles itself (a pointer probe) never does.
bool faultReachesCodeFirst(CONTEXT const* fault, CodeSpan code);

// The executable sections of the process's own program file.
CodeSpan mainModuleCode();
