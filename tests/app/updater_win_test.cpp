// The updater's hold on a downloaded program file between its signature
// check and its start: the file can be started through the hold, and
// nothing can write, delete or rename it meanwhile. Then the copy step, the
// program itself run in its copy mode: it installs the bytes of the file
// handed to it, not those found at its own path, and a copy that fails
// halfway leaves the installed program whole and tells the user. (The check
// and the start themselves run end to end in tools/httpcheck, against
// signed files.)
#include <windows.h>

#include "app/self_update.h"
#include "app/updater_win.h"
#include "common/test_support_win.h"

#include <gtest/gtest.h>

#include <string.h>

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

// A scratch folder with the copy step's program (this build's own, at a
// path of its own) and an installed program to replace.
class UpdateCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = wintest::tempFolder("copy");
        runner = folder + "\\tlx-run.exe";
        target = folder + "\\installed.exe";
        ASSERT_TRUE(CopyFileA(programPath().c_str(), runner.c_str(), FALSE));
        writeFile(target, oldProgram);
    }
    void TearDown() override {
        // The copy step may still be ending.
        for (int tries = 0; tries < 100 && !DeleteFileA(runner.c_str()); ++tries)
            Sleep(100);
        DeleteFileA(target.c_str());
        DeleteFileA((folder + "\\checked.bin").c_str());
        RemoveDirectoryA(folder.c_str());
    }
    static void writeFile(std::string const& path, std::string const& bytes) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        DWORD wrote = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
        CloseHandle(h);
    }
    // Files the copy left beside the installed program.
    int filesLeftBeside() {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\tlvx*.tmp").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return 0;
        int count = 0;
        do
            ++count;
        while (FindNextFileA(search, &found));
        FindClose(search);
        return count;
    }
    // Waits for the condition for at most 30 seconds.
    template <class Condition> static bool waitFor(Condition done) {
        for (int tries = 0; tries < 300; ++tries) {
            if (done())
                return true;
            Sleep(100);
        }
        return false;
    }

    // Neither begins with "MZ": the copy step's start of the installed
    // file fails (logged), so no program runs after it.
    std::string const oldProgram = std::string(5000, 'o');
    std::string const newProgram = std::string(20000, 'n') + "checked";
    std::string folder, runner, target;
};

// The copy step's own file holds other bytes than the checked file, as
// after a swap at its path between the check and the copy: what it
// installs is the checked file handed to it.
TEST_F(UpdateCopyTest, InstallsTheHandedCheckedFileNotTheBytesAtItsOwnPath) {
    std::string checked = folder + "\\checked.bin";
    writeFile(checked, newProgram);
    HANDLE held = holdProgramFile(checked.c_str());
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // The check read it through the hold, to its end.
    SetFilePointer(held, 0, nullptr, FILE_END);
    ASSERT_TRUE(startUpdateStep(runner.c_str(), 'c', target.c_str(), held));
    CloseHandle(held);
    EXPECT_TRUE(waitFor([&] { return wintest::readFile(target) == newProgram; }))
        << wintest::readFile(target).size() << " bytes installed";
    EXPECT_TRUE(waitFor([&] { return filesLeftBeside() == 0; }));
}

// Keeps in *found a window titled "Tolvex" of another process.
BOOL CALLBACK findCopyStepBox(HWND w, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    char title[64] = "";
    GetWindowTextA(w, title, sizeof title);
    if (process == GetCurrentProcessId() || std::string(title) != "Tolvex")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

// The message box the copy step shows, from another process.
HWND copyStepBox() {
    HWND box = nullptr;
    EnumWindows(findCopyStepBox, reinterpret_cast<LPARAM>(&box));
    return box;
}

// The new program's bytes end early with a read error (a pipe whose
// writer goes after 6000 bytes): nothing of them reaches the installed
// program, nothing stays beside it, and the user is told.
TEST_F(UpdateCopyTest, ACopyThatFailsHalfwayLeavesTheInstalledProgramWhole) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
    DWORD wrote = 0;
    WriteFile(writeEnd, newProgram.data(), 6000, &wrote, nullptr);
    CloseHandle(writeEnd);
    ASSERT_TRUE(startUpdateStep(runner.c_str(), 'c', target.c_str(), readEnd));
    CloseHandle(readEnd);
    HWND box = nullptr;
    EXPECT_TRUE(waitFor([&] { return (box = copyStepBox()) != nullptr; }));
    char said[256] = "";
    GetDlgItemTextA(box, 0xFFFF, said, sizeof said);
    EXPECT_NE(nullptr, strstr(said, "could not be installed")) << said;
    EXPECT_EQ(oldProgram, wintest::readFile(target));
    EXPECT_EQ(0, filesLeftBeside());
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitFor([&] { return copyStepBox() == nullptr; }));
    EXPECT_EQ(oldProgram, wintest::readFile(target));
}

} // namespace
