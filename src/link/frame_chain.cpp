// The frame-pointer chain walk of the crash report and its test of return
// addresses (see frame_chain.h).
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

unsigned char const CALL_RELATIVE = 0xE8; // E8 and a 32-bit displacement
unsigned char const CALL_INDIRECT = 0xFF; // FF with a ModRM byte whose reg field is 2

// The length of an indirect call from its ModRM byte (and the SIB byte
// that follows it when there is one).
unsigned int indirectCallLength(unsigned char modrm, unsigned char sib) {
    unsigned int mod = modrm >> 6, rm = modrm & 7;
    unsigned int length = 2;
    if (mod != 3 && rm == 4)
        ++length;
    if (mod == 1)
        length += 1;
    else if (mod == 2)
        length += 4;
    else if (mod == 0 && (rm == 5 || (rm == 4 && (sib & 7) == 5)))
        length += 4;
    return length;
}

} // namespace

bool followsCall(uintptr_t address, CodeSpan code) {
    if (!code.holds(address))
        return false;
    unsigned char const* end = reinterpret_cast<unsigned char const*>(address);
    uintptr_t room = address - code.low;
    if (room >= 5 && end[-5] == CALL_RELATIVE)
        return true;
    static unsigned int const INDIRECT_LENGTHS[] = {2, 3, 4, 6, 7};
    for (unsigned int n : INDIRECT_LENGTHS) {
        if (room < n || end[-static_cast<int>(n)] != CALL_INDIRECT)
            continue;
        unsigned char modrm = end[1 - static_cast<int>(n)];
        unsigned char sib = n > 2 ? end[2 - static_cast<int>(n)] : 0;
        if (((modrm >> 3) & 7) == 2 && indirectCallLength(modrm, sib) == n)
            return true;
    }
    return false;
}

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
