// The walk of a fault's frames (see fault_frames_win.h). On x86_64 every
// function the compiler wrote has unwind tables and the system unwinds by
// them; on i686 the program is built with frame pointers and the walk
// follows their chain (frame_chain.h). A fault in code without a frame of
// its own (before a prologue, in a library built without frame pointers)
// leaves out its direct caller on i686; the walk still goes on from there.
#include "link/fault_frames_win.h"

#include "link/frame_chain.h"

namespace {

// The faulting thread's stack: the handler runs on that thread. GCC takes
// the segment read of the thread's block for an access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
StackSpan threadStack() {
    NT_TIB const* tib = reinterpret_cast<NT_TIB const*>(NtCurrentTeb());
    return StackSpan{reinterpret_cast<uintptr_t>(tib->StackLimit),
                     reinterpret_cast<uintptr_t>(tib->StackBase)};
}
#pragma GCC diagnostic pop

#ifdef _WIN64

bool onStack(DWORD64 sp, StackSpan stack) {
    return sp % sizeof(DWORD64) == 0 && sp >= stack.low && sp < stack.high;
}

// One frame outward: by the function's unwind table, or, for a leaf
// function that has none, by the return address at the top of the stack.
void unwindOnce(CONTEXT& context) {
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
    if (!function) {
        context.Rip = *reinterpret_cast<DWORD64 const*>(context.Rsp);
        context.Rsp += sizeof(DWORD64);
        return;
    }
    void* handlerData = nullptr;
    DWORD64 establisherFrame = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData,
                     &establisherFrame, nullptr);
}

unsigned int walkFrom(CONTEXT const* fault, StackSpan stack, uintptr_t* frames, unsigned int most) {
    // Static: the handler may run on the little stack a stack overflow left.
    static CONTEXT context;
    context = *fault;
    unsigned int count = 0;
    while (count < most && onStack(context.Rsp, stack)) {
        frames[count++] = context.Rip;
        DWORD64 sp = context.Rsp;
        unwindOnce(context);
        // Each caller's frame lies higher up; anything else is the end of
        // the stack or a damaged one.
        if (context.Rip == 0 || context.Rsp <= sp)
            break;
    }
    return count;
}

#else

unsigned int walkFrom(CONTEXT const* fault, StackSpan stack, uintptr_t* frames, unsigned int most) {
    if (most == 0)
        return 0;
    frames[0] = fault->Eip;
    return 1 + walkFrameChain(fault->Ebp, stack, frames + 1, most - 1);
}

#endif

} // namespace

unsigned int walkFaultFrames(CONTEXT const* fault, uintptr_t* frames, unsigned int most) {
    return walkFrom(fault, threadStack(), frames, most);
}
