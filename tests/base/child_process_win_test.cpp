// A child process inherits the handles listed for it and no other
// inheritable handle of its parent (a device socket, another child's pipe),
// and the listed handles keep their own inherit flags afterwards. The child
// is this test program, held suspended while its handle table is looked at.
#include <windows.h>

#include "base/child_process_win.h"

#include <gtest/gtest.h>

namespace {

HANDLE newEvent(bool inheritable) {
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, inheritable ? TRUE : FALSE};
    return CreateEventA(&attributes, TRUE, FALSE, nullptr);
}

// Whether the child holds, at the parent's handle value, that same event.
bool childHoldsEvent(HANDLE process, HANDLE event) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(process, event, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return false;
    ResetEvent(event);
    bool unset = WaitForSingleObject(copy, 0) == WAIT_TIMEOUT;
    SetEvent(event);
    bool set = WaitForSingleObject(copy, 0) == WAIT_OBJECT_0;
    CloseHandle(copy);
    return unset && set;
}

bool inheritable(HANDLE h) {
    DWORD flags = 0;
    GetHandleInformation(h, &flags);
    return (flags & HANDLE_FLAG_INHERIT) != 0;
}

TEST(ChildProcess, InheritsOnlyTheListedHandles) {
    HANDLE listed = newEvent(false);
    HANDLE alsoListed = newEvent(true);
    HANDLE other = newEvent(true);
    char program[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameA(nullptr, program, sizeof program));
    struct Case {
        unsigned int count;
        bool listedInherited;
    };
    // The list holds null, an invalid value and a repeat, which are left out.
    HANDLE const list[] = {listed, nullptr, alsoListed, INVALID_HANDLE_VALUE, listed};
    for (Case const& c : {Case{5, true}, Case{0, false}}) {
        char line[] = "child --gtest_filter=-*";
        STARTUPINFOA startup;
        ZeroMemory(&startup, sizeof startup);
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child;
        ASSERT_TRUE(
            startChildProcess(program, line, startup, list, c.count, CREATE_SUSPENDED, child))
            << GetLastError();
        EXPECT_EQ(c.listedInherited, childHoldsEvent(child.hProcess, listed)) << c.count;
        EXPECT_EQ(c.listedInherited, childHoldsEvent(child.hProcess, alsoListed)) << c.count;
        EXPECT_FALSE(childHoldsEvent(child.hProcess, other)) << c.count;
        TerminateProcess(child.hProcess, 0);
        WaitForSingleObject(child.hProcess, 10000);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        EXPECT_FALSE(inheritable(listed));
        EXPECT_TRUE(inheritable(alsoListed));
    }
    CloseHandle(listed);
    CloseHandle(alsoListed);
    CloseHandle(other);
}

} // namespace
