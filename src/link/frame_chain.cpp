// The frame-pointer chain walk of the crash report (see frame_chain.h).
#include "link/frame_chain.h"

namespace {

uintptr_t const WORD = sizeof(uintptr_t);

// Both words of the frame (the saved frame pointer and the return address)
// lie inside the stack, and the frame pointer is word-aligned.
bool frameFits(uintptr_t framePointer, StackSpan stack) {
    // Above the top, the distance below would wrap and pass.
    if (framePointer % WORD != 0 || framePointer < stack.low || framePointer > stack.high)
        return false;
    return stack.high - framePointer >= 2 * WORD;
}

} // namespace

unsigned int walkFrameChain(uintptr_t framePointer, StackSpan stack, uintptr_t* returns,
                            unsigned int most) {
    unsigned int count = 0;
    while (count < most && frameFits(framePointer, stack)) {
        uintptr_t const* frame = reinterpret_cast<uintptr_t const*>(framePointer);
        if (frame[1] == 0)
            break;
        returns[count++] = frame[1];
        // Callers' frames lie higher up: a pointer that does not climb is
        // the chain's end or its corruption, and would loop.
        if (frame[0] <= framePointer)
            break;
        framePointer = frame[0];
    }
    return count;
}
