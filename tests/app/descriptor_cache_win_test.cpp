// The descriptor cache's housekeeping on Windows: Clear Cache in the connect
// window's Tools menu empties every version folder of the data folder, and
// the start-up pass empties only the folders whose CRC files were last
// written more than a month ago (dates read in UTC from the file system).
#include <windows.h>

#include "app/connect_window.h"
#include "app/data_folder.h"
#include "app/descriptor_cache.h"
#include "common/test_support_win.h"
#include "uik/settings_manager.h"
#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fresh application-data folder, named to the program in the registry
// while it lives.
class AppDataFolder {
public:
    AppDataFolder()
        : path(wintest::tempFolder("cache")), value(path.c_str()), data(getDataFolder().c_str()) {}
    // Makes the file with its last write the given number of days ago.
    void file(std::string const& name, int daysOld) {
        std::string full = data + "\\" + name;
        for (size_t slash = full.find('\\', data.size() + 1); slash != std::string::npos;
             slash = full.find('\\', slash + 1))
            CreateDirectoryA(full.substr(0, slash).c_str(), nullptr);
        HANDLE h = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h) << full;
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER when;
        when.LowPart = now.dwLowDateTime;
        when.HighPart = now.dwHighDateTime;
        when.QuadPart -= static_cast<unsigned long long>(daysOld) * 86400ull * 10000000ull;
        FILETIME written = {when.LowPart, when.HighPart};
        DWORD wrote = 0;
        WriteFile(h, "1\n", 2, &wrote, nullptr);
        SetFileTime(h, nullptr, nullptr, &written);
        CloseHandle(h);
    }
    bool has(std::string const& name) {
        return GetFileAttributesA((data + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // In this order: the folder, its name in the registry, then the data
    // folder the program makes below it.
    std::string const path;
    wintest::AppDataValue const value;
    std::string const data;
};

TEST(DescriptorCacheHousekeeping, StartUpPassEmptiesFoldersAMonthOld) {
    AppDataFolder folder;
    folder.file("7.14.2-1\\system.crc", 45);
    folder.file("7.14.2-1\\system.jg", 45);
    folder.file("7.14.2-2\\dalmrth.crc", 2);
    folder.file("7.14.2-2\\dalmrth.jg", 45);
    folder.file("settings-3\\system.crc", 45);
    tidyDescriptorCache(false);
    EXPECT_FALSE(folder.has("7.14.2-1\\system.jg"));
    EXPECT_FALSE(folder.has("7.14.2-1\\system.crc"));
    EXPECT_TRUE(folder.has("7.14.2-1"));
    EXPECT_TRUE(folder.has("7.14.2-2\\dalmrth.jg"));
    EXPECT_TRUE(folder.has("settings-3\\system.crc"));
}

TEST(DescriptorCacheHousekeeping, ClearCacheEmptiesEveryVersionFolder) {
    AppDataFolder folder;
    folder.file("7.14.2-2\\dalmrth.crc", 0);
    folder.file("7.14.2-2\\sub\\dalmrth.jg", 0);
    folder.file("6.49-9\\icons.png", 0);
    folder.file("sessions\\one.ses", 0);
    Reference<IWindow> window = createConnectWindow();
    SendMessageA(window->getHandle(), WM_COMMAND, MenuClearCache, 0);
    EXPECT_FALSE(folder.has("7.14.2-2\\dalmrth.crc"));
    EXPECT_FALSE(folder.has("7.14.2-2\\sub\\dalmrth.jg"));
    EXPECT_TRUE(folder.has("7.14.2-2\\sub"));
    EXPECT_FALSE(folder.has("6.49-9\\icons.png"));
    EXPECT_TRUE(folder.has("sessions\\one.ses"));
    releaseSettingsManager();
    window->destroy();
    wgui::pump();
}

// The program itself runs the start-up pass before its connect window opens.
TEST(DescriptorCacheHousekeeping, TheProgramTidiesAtStart) {
    AppDataFolder folder;
    folder.file("7.14.2-1\\system.crc", 45);
    folder.file("7.14.2-1\\system.jg", 45);
    folder.file("7.14.2-2\\system.crc", 1);
    std::string program = TOLVEX_BINARY_DIR "/tolvex.exe";
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    char line[] = "tolvex";
    ASSERT_TRUE(CreateProcessA(program.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    // Once its connect window is there, the pass is over: close the window.
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
        ended = WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0;
        for (HWND w = FindWindowA("dalmarth_connect", nullptr); w;
             w = FindWindowExA(nullptr, w, "dalmarth_connect", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == child.dwProcessId)
                PostMessageA(w, WM_CLOSE, 0, 0);
        }
    }
    if (!ended)
        TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(folder.has("7.14.2-1\\system.jg"));
    EXPECT_TRUE(folder.has("7.14.2-2\\system.crc"));
}

} // namespace
