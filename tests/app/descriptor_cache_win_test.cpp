// The descriptor cache's housekeeping on Windows: Clear Cache in the connect
// window's Tools menu empties every version folder of the data folder, and
// the start-up pass empties only the folders whose CRC files were last
// written more than a month ago (dates read in UTC from the file system).
#include <windows.h>

#include "app/connect_window.h"
#include "app/data_folder.h"
#include "app/descriptor_cache.h"
#include "uik/settings_manager.h"
#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

char const* const SHELL_FOLDERS =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A fresh application-data folder, named to the program in the registry
// while it lives.
class AppDataFolder {
public:
    AppDataFolder() {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        path = std::string(base) + "tlvx-cache-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
        RegCreateKeyExA(HKEY_CURRENT_USER, SHELL_FOLDERS, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &m_key, nullptr);
        char old[512];
        DWORD size = sizeof old;
        m_had = RegQueryValueExA(m_key, "AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                 &size) == ERROR_SUCCESS;
        if (m_had)
            m_old.assign(old, strnlen(old, size));
        RegSetValueExA(m_key, "AppData", 0, REG_SZ, reinterpret_cast<BYTE const*>(path.c_str()),
                       path.size() + 1);
        data = std::string(getDataFolder().c_str());
    }
    ~AppDataFolder() {
        if (m_had)
            RegSetValueExA(m_key, "AppData", 0, REG_SZ,
                           reinterpret_cast<BYTE const*>(m_old.c_str()), m_old.size() + 1);
        else
            RegDeleteValueA(m_key, "AppData");
        RegCloseKey(m_key);
    }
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
    std::string path, data;

private:
    HKEY m_key = nullptr;
    bool m_had = false;
    std::string m_old;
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
