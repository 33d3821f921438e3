// The crash reporter loads its symbol library when it is installed, from
// the system folder, so that a fault in a damaged process never has to. Its
// first-chance handler tells the program's own faults from those a system
// function raises and handles itself: the program's code comes first even
// inside a window system callback that drops exceptions, and a pointer
// probe's fault stays with the probe, which goes on working.
#include <windows.h>

#include "link/crash_handler.h"
#include "link/fault_frames_win.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

TEST(CrashHandler, BindsTheSymbolLibraryFromTheSystemFolderAtInstall) {
    LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(nullptr);
    installCrashHandler();
    SetUnhandledExceptionFilter(before);

    EXPECT_TRUE(crashReportSymbolsBound());
    HMODULE symbols = GetModuleHandleA("dbghelp.dll");
    ASSERT_NE(nullptr, symbols) << "loaded before any crash";
    char path[MAX_PATH], system[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(symbols, path, sizeof path), 0u);
    UINT n = GetSystemDirectoryA(system, sizeof system);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(0, _strnicmp(path, system, n)) << path;
    EXPECT_EQ('\\', path[n]) << path;
}

// Raised by the test's own code, to see where the system hands it.
DWORD const MARKER = 0xE0000077u;

// How many markers, or access violations, the watcher saw, and how many of
// them reached the test's code first.
struct Seen {
    int times = 0;
    int reached = 0;
};
Seen g_marker, g_violation;

LONG WINAPI watch(EXCEPTION_POINTERS* pointers) {
    DWORD code = pointers->ExceptionRecord->ExceptionCode;
    Seen* seen = code == MARKER                       ? &g_marker
                 : code == EXCEPTION_ACCESS_VIOLATION ? &g_violation
                                                      : nullptr;
    if (!seen)
        return EXCEPTION_CONTINUE_SEARCH;
    ++seen->times;
    if (faultReachesCodeFirst(pointers->ContextRecord, mainModuleCode()))
        ++seen->reached;
    return code == MARKER ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

// Installs the crash handler, then the watcher before it.
class FirstChance : public testing::Test {
protected:
    void SetUp() override {
        m_filter = SetUnhandledExceptionFilter(nullptr);
        installCrashHandler();
        m_watcher = AddVectoredExceptionHandler(1, watch);
        g_marker = Seen();
        g_violation = Seen();
    }
    void TearDown() override {
        RemoveVectoredExceptionHandler(m_watcher);
        SetUnhandledExceptionFilter(m_filter);
    }

private:
    LPTOP_LEVEL_EXCEPTION_FILTER m_filter = nullptr;
    void* m_watcher = nullptr;
};

[[gnu::noinline]] void raiseMarker() {
    RaiseException(MARKER, 0, 0, nullptr);
}

LRESULT CALLBACK raisingProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY)
        raiseMarker();
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(FirstChance, TheProgramsCodeComesFirstEvenInsideADestroyCallback) {
    raiseMarker();
    EXPECT_EQ(1, g_marker.times);
    EXPECT_EQ(1, g_marker.reached) << "raised from the test's code";

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = raisingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "crash_handler_raising";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    HWND window = CreateWindowA("crash_handler_raising", "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    DestroyWindow(window);
    UnregisterClassA("crash_handler_raising", windowClass.hInstance);
    EXPECT_EQ(2, g_marker.times);
    EXPECT_EQ(2, g_marker.reached) << "raised in destroy handling the window system called";
}

TEST_F(FirstChance, APointerProbesFaultStaysWithTheProbe) {
    char* volatile nowhere = reinterpret_cast<char*>(16);
    EXPECT_TRUE(IsBadReadPtr(nowhere, 4));
    EXPECT_TRUE(IsBadWritePtr(nowhere, 4));
    EXPECT_TRUE(IsBadStringPtrA(nowhere, 4));
    EXPECT_EQ(0, lstrlenA(nowhere));
    EXPECT_GE(g_violation.times, 4) << "each probe faults inside the system function";
    EXPECT_EQ(0, g_violation.reached);
}

} // namespace
