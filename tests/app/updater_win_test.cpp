// The updater's hold on a downloaded program file between its signature
// check and its start: the file can be started through the hold, and
// nothing can write, delete or rename it meanwhile. (The check and the
// start themselves run end to end in tools/httpcheck, against signed files.)
#include <windows.h>

#include "app/updater_win.h"
#include "common/test_support_win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string programPath() {
    return wintest::windowsPath(TOLVEX_BINARY_DIR "/tolvex.exe");
}

TEST(UpdaterHold, TheHeldFileStartsButCannotBeChanged) {
    std::string folder = wintest::tempFolder("hold");
    std::string file = folder + "\\tlx1.tmp";
    ASSERT_TRUE(CopyFileA(programPath().c_str(), file.c_str(), FALSE));
    HANDLE held = holdProgramFile(file.c_str());
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    EXPECT_FALSE(DeleteFileA(file.c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    std::string moved = folder + "\\moved.exe";
    EXPECT_FALSE(MoveFileA(file.c_str(), moved.c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());

    // The program answers --help and ends.
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION child;
    char line[] = "tolvex --help";
    ASSERT_TRUE(CreateProcessA(file.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, 30000));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    CloseHandle(held);
    EXPECT_TRUE(DeleteFileA(file.c_str()));
    RemoveDirectoryA(folder.c_str());
}

} // namespace
