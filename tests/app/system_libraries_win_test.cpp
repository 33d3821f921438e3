// The delay imports' loader hook: a library comes from the system folder by
// its full path or not at all. A library the system folder lacks, even one
// that lies beside the program (where a load by bare name would find it),
// ends the process with an error naming it; the hook never hands the
// helper back a null that would make it load the bare name.
#include <windows.h>

#include <delayimp.h>

#include "app/system_libraries_win.h"
#include "death_test_style.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

namespace {

DelayLoadInfo infoFor(char const* library, char const* function) {
    DelayLoadInfo info;
    ZeroMemory(&info, sizeof info);
    info.cb = sizeof info;
    info.szDll = library;
    info.dlp.fImportByName = TRUE;
    info.dlp.szProcName = function;
    return info;
}

// A library file beside this test program, as one planted there would be.
std::string plantBesideProgram(char const* name) {
    char own[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, own, sizeof own);
    std::string folder(own, n);
    folder.erase(folder.find_last_of("\\/") + 1);
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    std::string planted = folder + name;
    CopyFileA((std::string(system) + "\\version.dll").c_str(), planted.c_str(), FALSE);
    return planted;
}

// Calls the hook; exits 0 when it answered with a library (or nothing).
void answer(unsigned notice, char const* library, char const* function) {
    DelayLoadInfo info = infoFor(library, function);
    PfnDliHook hook = notice == dliNotePreLoadLibrary ? __pfnDliNotifyHook2 : __pfnDliFailureHook2;
    exit(hook(notice, &info) ? 0 : 1);
}

TEST(SystemLibraries, LoadsASystemLibraryByItsFullPath) {
    DelayLoadInfo info = infoFor("version.dll", nullptr);
    HMODULE library = reinterpret_cast<HMODULE>(__pfnDliNotifyHook2(dliNotePreLoadLibrary, &info));
    ASSERT_NE(nullptr, library);
    char path[MAX_PATH], system[MAX_PATH];
    GetModuleFileNameA(library, path, sizeof path);
    UINT n = GetSystemDirectoryA(system, sizeof system);
    EXPECT_EQ(0, _strnicmp(path, system, n)) << path;
}

TEST(SystemLibraries, AMissingLibraryOrFunctionEndsTheProgramWithoutABareNameLoad) {
    useRerunDeathTests();
    std::string planted = plantBesideProgram("tlvxplanted.dll");
    struct {
        unsigned notice;
        char const* library;
        char const* function;
        int code;
        char const* said;
    } const cases[] = {
        {dliNotePreLoadLibrary, "tlvxplanted.dll", nullptr, ERROR_MOD_NOT_FOUND,
         "could not bind system library tlvxplanted.dll"},
        {dliFailLoadLib, "tlvxplanted.dll", nullptr, ERROR_MOD_NOT_FOUND,
         "could not bind system library tlvxplanted.dll"},
        {dliFailGetProc, "version.dll", "NoSuchFunction", ERROR_PROC_NOT_FOUND,
         "could not bind system library version.dll function NoSuchFunction"},
    };
    for (auto const& c : cases)
        EXPECT_EXIT(answer(c.notice, c.library, c.function), ::testing::ExitedWithCode(c.code),
                    c.said)
            << c.notice;
    EXPECT_EQ(nullptr, GetModuleHandleA("tlvxplanted.dll"));
    DeleteFileA(planted.c_str());
}

} // namespace
