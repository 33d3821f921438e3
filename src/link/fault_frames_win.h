// The frames of a fault, walked from the faulting thread's own registers
// (the exception's context record) instead of from the crash handler's: a
// capture from inside the handler reaches the fault only across the
// system's exception dispatch, which it does not always cross (on i686
// under Wine it listed nothing at all).
#pragma once

#include <windows.h>

#include <stdint.h>

// Writes at most `most` code addresses into frames, the faulting
// instruction's first and then the return address of each caller outward;
// returns how many it wrote. Only the faulting thread's stack is read, and
// only where its bounds allow.
unsigned int walkFaultFrames(CONTEXT const* fault, uintptr_t* frames, unsigned int most);
