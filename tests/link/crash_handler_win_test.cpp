// The crash reporter loads its symbol library when it is installed, from
// the system folder, so that a fault in a damaged process never has to.
#include <windows.h>

#include "link/crash_handler.h"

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

} // namespace
