// The walk of a fault's frames (see fault_frames_win.h). On x86_64 every
// function the compiler wrote has unwind tables and the system unwinds by
// them; on i686 the program is built with frame pointers and the walk
// follows their chain (frame_chain.h). A fault in code without a frame of
// its own (before a prologue, in a library built without frame pointers)
// leaves out its direct caller on i686; the walk still goes on from there.
//
// Whether a fault reaches some code before a handler walks the same frames,
// up to the first one that can take the fault: on x86_64 a frame whose
// unwind table names a handler, on both a handler frame in the thread's
// registered chain (i686 keeps every handler there; some x86_64 systems
// keep the handlers of code built without unwind tables there too).
#include "link/fault_frames_win.h"

namespace {

// Far enough outward to pass a window procedure's system frames.
unsigned int const MAX_REACH_FRAMES = 64;

// The calling thread's block. GCC takes the segment read of it for an
// access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
NT_TIB const* threadBlock() {
    return reinterpret_cast<NT_TIB const*>(NtCurrentTeb());
}
#pragma GCC diagnostic pop

// The innermost handler frame of the thread's registered chain, or the top
// of the stack when the chain holds none there (it ends in all ones, and is
// empty on systems that keep every handler in unwind tables).
uintptr_t innermostHandlerFrame(StackSpan stack) {
    uintptr_t frame = reinterpret_cast<uintptr_t>(threadBlock()->ExceptionList);
    return frame >= stack.low && frame < stack.high ? frame : stack.high;
}

#ifdef _WIN64

bool onStack(DWORD64 sp, StackSpan stack) {
    return sp % sizeof(DWORD64) == 0 && sp >= stack.low && sp < stack.high;
}

// One frame outward: by the function's unwind table, or, for a leaf
// function that has none, by the return address at the top of the stack.
// Answers whether the frame left has an exception handler of its own.
bool unwindOnce(CONTEXT& context) {
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
    if (!function) {
        context.Rip = *reinterpret_cast<DWORD64 const*>(context.Rsp);
        context.Rsp += sizeof(DWORD64);
        return false;
    }
    void* handlerData = nullptr;
    DWORD64 establisherFrame = 0;
    return RtlVirtualUnwind(UNW_FLAG_EHANDLER, imageBase, context.Rip, function, &context,
                            &handlerData, &establisherFrame, nullptr) != nullptr;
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

bool reachesFirst(CONTEXT const* fault, StackSpan stack, CodeSpan code) {
    if (code.holds(fault->Rip))
        return true;
    uintptr_t handlerFrame = innermostHandlerFrame(stack);
    CONTEXT context = *fault;
    for (unsigned int i = 0; i < MAX_REACH_FRAMES && onStack(context.Rsp, stack); ++i) {
        DWORD64 sp = context.Rsp;
        if (unwindOnce(context))
            return false;
        // The registered frame lies inside the frame just left: its
        // handler comes before the caller.
        if (context.Rsp <= sp || handlerFrame < context.Rsp)
            return false;
        if (code.holds(context.Rip))
            return true;
    }
    return false;
}

#else

unsigned int walkFrom(CONTEXT const* fault, StackSpan stack, uintptr_t* frames, unsigned int most) {
    if (most == 0)
        return 0;
    frames[0] = fault->Eip;
    return 1 + walkFrameChain(fault->Ebp, stack, frames + 1, most - 1);
}

// Only the frames below the innermost handler frame count. Besides the
// frame-pointer chain, the word on top of the stack is a return address
// when the fault came from a call into no code at all (a damaged function
// pointer) or before the called function set up its frame.
bool reachesFirst(CONTEXT const* fault, StackSpan stack, CodeSpan code) {
    if (code.holds(fault->Eip))
        return true;
    StackSpan belowHandler{stack.low, innermostHandlerFrame(stack)};
    uintptr_t top = fault->Esp;
    if (top % sizeof(uintptr_t) == 0 && top >= belowHandler.low && top < belowHandler.high &&
        belowHandler.high - top >= sizeof(uintptr_t) &&
        followsCall(*reinterpret_cast<uintptr_t const*>(top), code))
        return true;
    uintptr_t returns[MAX_REACH_FRAMES];
    unsigned int count = walkFrameChain(fault->Ebp, belowHandler, returns, MAX_REACH_FRAMES);
    for (unsigned int i = 0; i < count; ++i)
        if (followsCall(returns[i], code))
            return true;
    return false;
}

#endif

} // namespace

StackSpan currentThreadStack() {
    NT_TIB const* tib = threadBlock();
    return StackSpan{reinterpret_cast<uintptr_t>(tib->StackLimit),
                     reinterpret_cast<uintptr_t>(tib->StackBase)};
}

unsigned int walkFaultFrames(CONTEXT const* fault, StackSpan stack, uintptr_t* frames,
                             unsigned int most) {
    return walkFrom(fault, stack, frames, most);
}

bool faultReachesCodeFirst(CONTEXT const* fault, CodeSpan code) {
    return reachesFirst(fault, currentThreadStack(), code);
}

CodeSpan mainModuleCode() {
    uintptr_t base = reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
    IMAGE_DOS_HEADER const* dos = reinterpret_cast<IMAGE_DOS_HEADER const*>(base);
    IMAGE_NT_HEADERS const* nt = reinterpret_cast<IMAGE_NT_HEADERS const*>(base + dos->e_lfanew);
    IMAGE_SECTION_HEADER const* section = IMAGE_FIRST_SECTION(nt);
    CodeSpan code = {~uintptr_t(0), 0};
    for (unsigned int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (!(section->Characteristics & IMAGE_SCN_MEM_EXECUTE))
            continue;
        uintptr_t low = base + section->VirtualAddress;
        uintptr_t high = low + section->Misc.VirtualSize;
        code.low = low < code.low ? low : code.low;
        code.high = high > code.high ? high : code.high;
    }
    return code.low < code.high ? code : CodeSpan{0, 0};
}
