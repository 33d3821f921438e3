// The unhandled-exception filter: fault, registers, version, backtrace and
// stack, then the module list, then the code bytes at the fault, each
// section written to the log and sent to the device as it is finished. It
// runs in a damaged process: static storage, blocking socket calls, no use
// of the connection object, and no library loaded there: the symbol
// library is loaded and its functions found when the filter is installed.
//
// The filter alone misses faults inside window message handling: the
// window system calls some handlers (destroy handling, the messages sent
// while a window is made, moved or sized) through a callback from the
// system that drops any exception crossing it, on 64-bit Windows, for
// 32-bit programs there, and under Wine on both builds. A vectored handler
// therefore sees each processor fault first, before any frame's handler on
// either build, and ends the process with the same report when the fault
// is the program's own: it lies in the program's code, or reaches a frame
// of it before any handler that system code set up for itself (a pointer
// probe that a system function raises and handles stays with it). Where
// the system offers it, the process also asks that a fault crossing such a
// callback go on to the filter instead of being dropped.
#include "link/crash_handler.h"

#include <winsock2.h>
#include <windows.h>
#include <dbghelp.h>
#include <tlhelp32.h>

#include "base/stream.h"
#include "base/system_library_win.h"
#include "link/crash_report.h"
#include "link/fault_frames_win.h"

namespace {

uintptr_t const NO_SOCKET = ~uintptr_t(0);
uintptr_t g_socket = NO_SOCKET;
// The program's own code, found at install.
CodeSpan g_programCode = {0, 0};
// The thread writing the report, 0 while none is.
LONG volatile g_reportingThread = 0;
DWORD const CALLBACK_FILTER_ENABLED = 0x1;
char const* const VERSION = "3.24";
unsigned int const MAX_FRAMES = 32;
unsigned int const MAX_STACK_WORDS = 32;

unsigned char g_frames[REPORT_FRAME_CAPACITY];

// The symbol library's functions that the report calls, found at install;
// all null when the library or one of them is missing (the report then
// goes without names).
struct SymbolFunctions {
    decltype(&SymGetOptions) getOptions;
    decltype(&SymSetOptions) setOptions;
    decltype(&SymInitialize) initialize;
    decltype(&SymFromAddr) fromAddress;
    decltype(&SymGetLineFromAddr64) lineFromAddress;
};
SymbolFunctions g_symbols;

template <typename Function> bool find(HMODULE library, char const* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

// Loads the symbol library from the system folder, by its full path, and
// finds its functions.
bool bindSymbols() {
    HMODULE library = loadSystemLibrary("dbghelp.dll");
    SymbolFunctions found;
    bool whole = library && find(library, "SymGetOptions", found.getOptions) &&
                 find(library, "SymSetOptions", found.setOptions) &&
                 find(library, "SymInitialize", found.initialize) &&
                 find(library, "SymFromAddr", found.fromAddress) &&
                 find(library, "SymGetLineFromAddr64", found.lineFromAddress);
    if (whole)
        g_symbols = found;
    return whole;
}

void sendBytes(void const* bytes, unsigned int n) {
    if (g_socket == NO_SOCKET)
        return;
    send(static_cast<SOCKET>(g_socket), static_cast<char const*>(bytes), static_cast<int>(n), 0);
}

void sendReportSection(unsigned int n) {
    if (g_socket == NO_SOCKET)
        return;
    unsigned int framed = frameReportSection(ReportBuffer::text(), n, g_frames);
    sendBytes(g_frames, framed);
}

// Writes the section to the log (and the device), then starts a new one.
void finishSection(bool newlineFirst) {
    sendReportSection(ReportBuffer::used());
    if (newlineFirst)
        logStream << endl;
    logStream.write(ReportBuffer::text(), ReportBuffer::used());
    logStream.flush();
    ReportBuffer::clear();
}

struct Registers {
    uintptr_t ip, flags, di, si, bp, sp, ax, bx, cx, dx;
};

Registers registersOf(CONTEXT const* c) {
#ifdef _WIN64
    return Registers{c->Rip, c->EFlags, c->Rdi, c->Rsi, c->Rbp,
                     c->Rsp, c->Rax,    c->Rbx, c->Rcx, c->Rdx};
#else
    return Registers{c->Eip, c->EFlags, c->Edi, c->Esi, c->Ebp,
                     c->Esp, c->Eax,    c->Ebx, c->Ecx, c->Edx};
#endif
}

void field(char const* name, uintptr_t value) {
    ReportBuffer::appendText(name);
    ReportBuffer::appendAddress(value);
}

// Names and lines come from the program's debug information through
// DbgHelp. It knows a module only once the process's modules are listed,
// and reads lines only when asked to before it loads a module; deferred
// loading reads a module's information only when a frame lies in it.
bool startSymbols(HANDLE process) {
    if (!g_symbols.initialize)
        return false;
    g_symbols.setOptions(g_symbols.getOptions() | SYMOPT_LOAD_LINES | SYMOPT_DEFERRED_LOADS);
    return g_symbols.initialize(process, nullptr, TRUE);
}

void appendFrame(HANDLE process, uintptr_t frame, bool named) {
    static union {
        SYMBOL_INFO info;
        char room[sizeof(SYMBOL_INFO) + 1024];
    } symbol;
    DWORD64 address = frame;
    ReportBuffer::appendAddress(address);
    ReportBuffer::appendText(" ");
    symbol.info.SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol.info.MaxNameLen = 1024;
    DWORD64 displacement = 0;
    if (!named) {
        ReportBuffer::appendText("\n");
        return;
    }
    if (g_symbols.fromAddress(process, address, &displacement, &symbol.info)) {
        ReportBuffer::append(symbol.info.Name, symbol.info.NameLen);
        ReportBuffer::appendText(" ");
    }
    IMAGEHLP_LINE64 line;
    line.SizeOfStruct = sizeof line;
    DWORD lineDisplacement = 0;
    if (g_symbols.lineFromAddress(process, address, &lineDisplacement, &line)) {
        ReportBuffer::appendText(line.FileName);
        ReportBuffer::appendText(":");
        ReportBuffer::appendHex8(line.LineNumber);
    }
    ReportBuffer::appendText("\n");
}

// The fault's own frames, from its registers (fault_frames_win.h).
void appendBacktrace(CONTEXT const* fault, StackSpan stack) {
    ReportBuffer::appendText("backtrace:\n");
    static uintptr_t frames[MAX_FRAMES];
    unsigned int count = walkFaultFrames(fault, stack, frames, MAX_FRAMES);
    HANDLE process = GetCurrentProcess();
    bool named = startSymbols(process);
    for (unsigned int i = 0; i < count; ++i)
        appendFrame(process, frames[i], named);
}

void appendStack(Registers const& r) {
    ReportBuffer::appendText("\n\nstack:\n");
    uintptr_t span = r.bp - r.sp;
    unsigned int words = span > MAX_STACK_WORDS ? MAX_STACK_WORDS : static_cast<unsigned int>(span);
    unsigned int const* stack = reinterpret_cast<unsigned int const*>(r.sp);
    for (unsigned int i = 0; i < words; ++i) {
        if (i == 8 || i == 16 || i == 24)
            ReportBuffer::appendText("\n");
        unsigned int word = 0;
        if (!IsBadReadPtr(stack + i, sizeof word))
            word = stack[i];
        ReportBuffer::appendHex8(word);
        ReportBuffer::appendText(" ");
    }
    ReportBuffer::appendText("\n\n");
}

// Turns the socket into a plain blocking one and sends the block that ends
// whatever chunk the device was in the middle of.
void prepareSocket() {
    if (g_socket == NO_SOCKET)
        return;
    SOCKET s = static_cast<SOCKET>(g_socket);
    WSAAsyncSelect(s, nullptr, 0, 0);
    u_long blocking = 0;
    ioctlsocket(s, FIONBIO, &blocking);
    static unsigned char resync[259];
    resync[256] = 1;
    sendBytes(resync, sizeof resync);
}

typedef HANDLE(WINAPI* SnapshotFunction)(DWORD, DWORD);
typedef BOOL(WINAPI* ModuleFunction)(HANDLE, MODULEENTRY32*);

void moduleSection() {
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (!kernel)
        return;
    SnapshotFunction snapshot;
    ModuleFunction first, next;
    if (!find(kernel, "CreateToolhelp32Snapshot", snapshot) ||
        !find(kernel, "Module32First", first) || !find(kernel, "Module32Next", next))
        return;
    logStream << "linked to KERNEL32!" << endl;
    HANDLE modules = snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (modules == INVALID_HANDLE_VALUE) {
        logStream << "createToolhelpSnapshot failed " << (unsigned int)GetLastError() << endl;
        return;
    }
    static MODULEENTRY32 entry;
    entry.dwSize = sizeof entry;
    if (!first(modules, &entry)) {
        logStream << "moduleFirst failed " << (unsigned int)GetLastError() << endl;
        CloseHandle(modules);
        return;
    }
    ReportBuffer::appendText("modules:\n");
    do {
        ReportBuffer::appendAddress(reinterpret_cast<uintptr_t>(entry.modBaseAddr));
        ReportBuffer::appendText("    ");
        ReportBuffer::appendText(entry.szModule);
        ReportBuffer::appendText("\n");
    } while (next(modules, &entry));
    CloseHandle(modules);
    finishSection(false);
}

void codeSection(uintptr_t ip) {
    ReportBuffer::clear();
    ReportBuffer::appendText("\ncode:\n");
    unsigned char const* code = reinterpret_cast<unsigned char const*>(ip);
    for (unsigned int i = 0; i < 16; ++i) {
        unsigned char byte = 0;
        if (!IsBadReadPtr(code + i, 1))
            byte = code[i];
        char digits[3];
        hexDigits(byte, 2, digits, false);
        digits[2] = ' ';
        ReportBuffer::append(digits, 3);
    }
    ReportBuffer::appendText("\n");
    finishSection(false);
}

// The faulting thread's stack is given: the report may run on another one.
void writeReport(EXCEPTION_POINTERS const* pointers, StackSpan stack) {
    EXCEPTION_RECORD const* e = pointers->ExceptionRecord;
    Registers r = registersOf(pointers->ContextRecord);
    ReportBuffer::clear();
    appendExceptionName(e->ExceptionCode);
    ReportBuffer::appendText(" at address: ");
    ReportBuffer::appendAddress(reinterpret_cast<uintptr_t>(e->ExceptionAddress));
    ReportBuffer::appendText("\n\n");
    field("eip=", r.ip);
    field(" eflags=", r.flags);
    field("\nedi=", r.di);
    field(" esi=", r.si);
    field(" ebp=", r.bp);
    field(" esp=", r.sp);
    field("\neax=", r.ax);
    field(" ebx=", r.bx);
    field(" ecx=", r.cx);
    field(" edx=", r.dx);
    ReportBuffer::appendText("\n\ntolvex version: ");
    ReportBuffer::appendText(VERSION);
    ReportBuffer::appendText("\n\n");
    appendBacktrace(pointers->ContextRecord, stack);
    appendStack(r);
    prepareSocket();
    finishSection(true);
    moduleSection();
    codeSection(r.ip);
    static unsigned char const end[3] = {0x01, 0xFF, 0x00};
    sendBytes(end, sizeof end);
}

// Takes the report for this thread; false when this thread has it already
// (the report itself faulted). A thread that faults while another one
// reports waits there for the process to end.
bool claimReport() {
    LONG self = static_cast<LONG>(GetCurrentThreadId());
    LONG holder = InterlockedCompareExchange(&g_reportingThread, self, 0);
    if (holder == 0)
        return true;
    if (holder == self)
        return false;
    for (;;)
        Sleep(INFINITE);
}

[[noreturn]] void endProcess(unsigned int code) {
    TerminateProcess(GetCurrentProcess(), code);
    for (;;)
        Sleep(INFINITE);
}

// An overflowed stack has too little room left for the report: a fault
// while writing it there makes the system end the process at once, under
// Wine with exit code 0 and no word. The report of a stack overflow is
// written by a thread of its own, from copies of the fault.
unsigned int const REPORT_THREAD_STACK = 256 * 1024;
struct CopiedFault {
    EXCEPTION_RECORD record;
    CONTEXT context;
    EXCEPTION_POINTERS pointers;
    StackSpan stack;
};
CopiedFault g_overflow;

DWORD WINAPI reportCopiedFault(void*) {
    // The report is this thread's now: a fault in it ends the process.
    InterlockedExchange(&g_reportingThread, static_cast<LONG>(GetCurrentThreadId()));
    writeReport(&g_overflow.pointers, g_overflow.stack);
    return 0;
}

// Writes the report of the fault, which this thread claimed.
void reportFault(EXCEPTION_POINTERS* pointers) {
    if (pointers->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
        writeReport(pointers, currentThreadStack());
        return;
    }
    g_overflow.record = *pointers->ExceptionRecord;
    g_overflow.context = *pointers->ContextRecord;
    g_overflow.pointers.ExceptionRecord = &g_overflow.record;
    g_overflow.pointers.ContextRecord = &g_overflow.context;
    g_overflow.stack = currentThreadStack();
    HANDLE reporter = CreateThread(nullptr, REPORT_THREAD_STACK, reportCopiedFault, nullptr,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (reporter)
        WaitForSingleObject(reporter, INFINITE);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
    if (!claimReport())
        endProcess(pointers->ExceptionRecord->ExceptionCode);
    reportFault(pointers);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Sees every exception before any frame does. A processor fault that is the
// program's own ends the process here, with the report and the fault's code
// as exit code, wherever the system would take it next. A stack overflow
// always does: nothing can go on from it, and the walk to tell whose it is
// would take stack there is none of. Under a debugger the fault is left to
// it, as the system leaves it there instead of calling the filter.
LONG WINAPI onFirstChanceException(EXCEPTION_POINTERS* pointers) {
    unsigned int code = pointers->ExceptionRecord->ExceptionCode;
    if (!isProcessorFault(code) || IsDebuggerPresent())
        return EXCEPTION_CONTINUE_SEARCH;
    if (code != EXCEPTION_STACK_OVERFLOW &&
        !faultReachesCodeFirst(pointers->ContextRecord, g_programCode))
        return EXCEPTION_CONTINUE_SEARCH;
    if (claimReport())
        reportFault(pointers);
    endProcess(code);
}

typedef BOOL(WINAPI* GetPolicyFunction)(DWORD*);
typedef BOOL(WINAPI* SetPolicyFunction)(DWORD);

// 64-bit Windows (and 32-bit programs there) drops an exception that
// crosses a window system callback unless the process asks otherwise;
// the functions are missing where the system never drops one, or where it
// cannot be asked (Wine).
void keepCallbackFaults() {
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (!kernel)
        return;
    GetPolicyFunction get;
    SetPolicyFunction set;
    DWORD flags = 0;
    if (find(kernel, "GetProcessUserModeExceptionPolicy", get) &&
        find(kernel, "SetProcessUserModeExceptionPolicy", set) && get(&flags))
        set(flags & ~CALLBACK_FILTER_ENABLED);
}

} // namespace

void installCrashHandler() {
    // Bound now, so that a fault never has to load a library.
    if (!g_symbols.initialize && !bindSymbols())
        logStream << "WARNING: no symbol library: crash reports go without names" << endl;
    SetUnhandledExceptionFilter(onUnhandledException);
    static bool firstChanceInstalled = false;
    if (!firstChanceInstalled) {
        g_programCode = mainModuleCode();
        AddVectoredExceptionHandler(1, onFirstChanceException);
        keepCallbackFaults();
        firstChanceInstalled = true;
    }
}

bool crashReportSymbolsBound() {
    return g_symbols.initialize != nullptr;
}

void setCrashReportSocket(uintptr_t socket) {
    g_socket = socket;
}

void forgetCrashReportSocket(uintptr_t socket) {
    if (g_socket == socket)
        g_socket = NO_SOCKET;
}

uintptr_t getCrashReportSocket() {
    return g_socket;
}
