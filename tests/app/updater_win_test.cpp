// The updater's hold on a downloaded program file between its signature
// check and its start: the file can be started through the hold, and
// nothing can write, delete or rename it meanwhile. Then the copy step, the
// program itself run in its copy mode: it refuses a handed handle that is
// not the checked program, leaves the installed program whole and tells the
// user. The copy beside the installed program is held through the handle
// that made it, and a name given to it while it waits is seen at the move.
// (The check, the start and a whole install run end to end in
// tools/httpcheck, against signed files.)
#include <windows.h>

#include "app/held_copy_win.h"
#include "app/program_copies_win.h"
#include "app/self_update.h"
#include "app/updater_win.h"
#include "base/files.h"
#include "common/test_support_win.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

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

// What the copy step tells the user when other copies still hold the
// program file: each running copy of that file by its process and the
// title of the window it shows, and no other program.
TEST(UpdaterHold, TheCopiesThatHoldTheProgramAreNamed) {
    std::string folder = wintest::tempFolder("copies");
    std::string installed = folder + "\\installed.exe";
    ASSERT_TRUE(CopyFileA(programPath().c_str(), installed.c_str(), FALSE));
    EXPECT_EQ(0u, findProgramCopies(installed.c_str()).size());
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION child;
    char line[] = "tolvex";
    ASSERT_TRUE(CreateProcessA(installed.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &child));
    vector<ProgramCopy> copies;
    for (int tries = 0; tries < 300; ++tries) {
        copies = findProgramCopies(installed.c_str());
        if (copies.size() == 1 && !copies[0].window.empty())
            break;
        Sleep(100);
    }
    ASSERT_EQ(1u, copies.size());
    EXPECT_EQ(child.dwProcessId, copies[0].process);
    std::string text = programCopiesText(copies).c_str();
    EXPECT_NE(std::string::npos,
              text.find("process " + std::to_string(child.dwProcessId) + ": Tolvex v3.24"))
        << text;
    // Another file of the same program is not a copy. (Not the build's own
    // program file: the end-to-end cases of the same test run start it.)
    std::string other = folder + "\\other.exe";
    ASSERT_TRUE(CopyFileA(programPath().c_str(), other.c_str(), FALSE));
    EXPECT_EQ(0u, findProgramCopies(other.c_str()).size());
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    DeleteFileA(other.c_str());
    DeleteFileA(installed.c_str());
    RemoveDirectoryA(folder.c_str());
}

void writeFile(std::string const& path, std::string const& bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD wrote = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(h);
}

// The copy step's files beside the installed program ("tlvx*.tmp").
std::vector<std::string> copiesIn(std::string const& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\tlvx*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(folder + "\\" + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The copy is the file its handle made: nobody else can write, delete or
// rename it from its first instant. A second name given to it while it
// waits for the old program (a hard link) is seen at the move, which is
// then refused: the installed program stays whole, and dropping the copy
// leaves only the other name.
TEST(UpdateHeldCopy, IsHeldFromItsMakingAndALinkMadeWhileItWaitsIsRefused) {
    std::string folder = wintest::tempFolder("heldcopy");
    std::string source = folder + "\\new.bin";
    std::string target = folder + "\\installed.exe";
    std::string linked = folder + "\\linked.bin";
    writeFile(source, std::string(9000, 'n'));
    writeFile(target, std::string(5000, 'o'));
    HANDLE from = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, from);
    for (bool linkWhileWaiting : {true, false}) {
        SCOPED_TRACE(linkWhileWaiting ? "a link made while it waits" : "one name");
        HANDLE copy = makeHeldCopyBeside(from, target.c_str());
        ASSERT_NE(INVALID_HANDLE_VALUE, copy);
        std::vector<std::string> copies = copiesIn(folder);
        ASSERT_EQ(1u, copies.size());
        std::string name = copies[0];
        EXPECT_EQ(std::string(9000, 'n'), wintest::readFile(name));
        HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(INVALID_HANDLE_VALUE, writer) << "written by another handle";
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        EXPECT_FALSE(DeleteFileA(name.c_str()));
        EXPECT_FALSE(releaseTempFile(name.c_str())) << "never held and let go by name";
        if (linkWhileWaiting) {
            ASSERT_TRUE(CreateHardLinkA(linked.c_str(), name.c_str(), nullptr));
            EXPECT_EQ(COPY_REFUSED, moveHeldCopy(copy, target.c_str()));
            EXPECT_EQ(std::string(5000, 'o'), wintest::readFile(target));
            dropHeldCopy(copy);
            EXPECT_TRUE(copiesIn(folder).empty());
            EXPECT_EQ(std::string(9000, 'n'), wintest::readFile(linked));
            DeleteFileA(linked.c_str());
            continue;
        }
        EXPECT_EQ(COPY_MOVED, moveHeldCopy(copy, target.c_str()));
        CloseHandle(copy);
        EXPECT_EQ(std::string(9000, 'n'), wintest::readFile(target));
        EXPECT_TRUE(copiesIn(folder).empty());
    }
    CloseHandle(from);
    DeleteFileA(source.c_str());
    DeleteFileA(target.c_str());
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
    // Files the copy left beside the installed program.
    int filesLeftBeside() { return static_cast<int>(copiesIn(folder).size()); }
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

struct CopyStepSearch {
    std::vector<DWORD> processes;
    HWND found;
};

// Keeps the first window titled "Tolvex" of one of the processes.
BOOL CALLBACK findCopyStepBox(HWND w, LPARAM data) {
    CopyStepSearch* search = reinterpret_cast<CopyStepSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    char title[64] = "";
    GetWindowTextA(w, title, sizeof title);
    if (std::string(title) != "Tolvex" ||
        std::find(search->processes.begin(), search->processes.end(), process) ==
            search->processes.end())
        return TRUE;
    search->found = w;
    return FALSE;
}

// The message box the copy step shows: from a process of the step's
// program file, not from another program of the same test run.
HWND copyStepBox(std::string const& program) {
    CopyStepSearch search{{}, nullptr};
    for (ProgramCopy const& copy : findProgramCopies(program.c_str()))
        search.processes.push_back(copy.process);
    EnumWindows(findCopyStepBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What the copy step is handed must be the checked program itself: a pipe
// (whose bytes end early, with a read error, after 6000 bytes), an unsigned
// file on disk and a number that names no handle are each refused before
// anything is copied. The installed program stays whole, nothing stays
// beside it, and the user is told. (A handed file that passes, signed and
// of this program's version, is installed in tools/httpcheck's cases.)
TEST_F(UpdateCopyTest, RefusesAHandedHandleThatIsNotTheCheckedProgram) {
    enum Kind { PIPE, UNSIGNED_FILE, STALE_NUMBER };
    for (Kind kind : {PIPE, UNSIGNED_FILE, STALE_NUMBER}) {
        SCOPED_TRACE(kind);
        HANDLE handed = nullptr;
        std::string checked = folder + "\\checked.bin";
        if (kind == PIPE) {
            HANDLE writeEnd = nullptr;
            ASSERT_TRUE(CreatePipe(&handed, &writeEnd, nullptr, 1 << 16));
            DWORD wrote = 0;
            WriteFile(writeEnd, newProgram.data(), 6000, &wrote, nullptr);
            CloseHandle(writeEnd);
        } else if (kind == UNSIGNED_FILE) {
            writeFile(checked, newProgram);
            handed = holdProgramFile(checked.c_str());
            ASSERT_NE(INVALID_HANDLE_VALUE, handed);
        } else {
            // Not open in this process, so not in the new one either.
            handed = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7ff0));
        }
        ASSERT_TRUE(startUpdateStep(runner.c_str(), 'c', target.c_str(), handed));
        if (kind != STALE_NUMBER)
            CloseHandle(handed);
        HWND box = nullptr;
        EXPECT_TRUE(waitFor([&] { return (box = copyStepBox(runner)) != nullptr; }));
        char said[256] = "";
        GetDlgItemTextA(box, 0xFFFF, said, sizeof said);
        EXPECT_NE(nullptr, strstr(said, "could not be installed")) << said;
        EXPECT_EQ(oldProgram, wintest::readFile(target));
        EXPECT_EQ(0, filesLeftBeside());
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(waitFor([&] { return copyStepBox(runner) == nullptr; }));
        EXPECT_EQ(oldProgram, wintest::readFile(target));
        DeleteFileA(checked.c_str());
    }
}

} // namespace
