// The settings manager's file operations on Windows: the folder is made with
// the shell (owned by the main window), the temporary file is a held one of
// the program's ("zef-...") in the target's own folder, and one replacing
// move puts it in place.
#include <windows.h>

#include <shlobj.h>

#include "uik/settings_files.h"

#include "base/files.h"
#include "uik/app.h"
#include "uik/window.h"

#include <io.h>

namespace {

bool isFolder(string const& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class WinSettingsFiles : public ISettingsFiles {
public:
    string folderOf(string const& name) override {
        char full[MAX_PATH];
        char* filePart = nullptr;
        // A result of MAX_PATH or more is the buffer size the path would need, so a path that does
        // not fit counts as unresolved like a failure (0).
        DWORD n = GetFullPathNameA(name.c_str(), MAX_PATH, full, &filePart);
        if (n == 0 || n >= MAX_PATH)
            return string();
        // Drops the file part and its separator: "C:\dir\s.cfg" gives "C:\dir".
        return cutAfterLastSeparator(string(full, n));
    }

    bool createFolder(string const& folder) override {
        if (isFolder(folder))
            return true;
        IWindow* main = getMainWindow();
        // The shell call makes every missing parent too; the main window's handle, when there is
        // one, owns anything it shows.
        int result =
            SHCreateDirectoryExA(main ? main->getHandle() : nullptr, folder.c_str(), nullptr);
        // Success is judged by the folder being there afterwards, not by the result, so a folder
        // that already existed or was made meanwhile counts.
        if (isFolder(folder))
            return true;
        // Stores the shell's result as the last error, so the caller's lastError() names this
        // failure.
        SetLastError(static_cast<DWORD>(result));
        return false;
    }

    string makeTemporaryFile(string const& folder) override {
        return makeTempFileIn(folder, SETTINGS_TEMP_PREFIX);
    }

    FILE* open(string const& path, char const* mode) override { return fopen(path.c_str(), mode); }

    // After fflush empties the C buffer, _commit asks the system to write the file to disk before
    // it replaces the target.
    bool flush(FILE* file) override { return fflush(file) == 0 && _commit(_fileno(file)) == 0; }

    bool close(FILE* file) override { return fclose(file) == 0; }

    void removeEmptyFolder(string const& path) override { RemoveDirectoryA(path.c_str()); }

    bool replace(string const& source, string const& target) override {
        return replaceFile(source, target);
    }

    // Without MOVEFILE_REPLACE_EXISTING the move fails on a name in use.
    bool rename(string const& source, string const& target) override {
        return MoveFileExA(source.c_str(), target.c_str(), 0) != 0;
    }

    void remove(string const& path) override { removeTempFile(path); }

    bool exists(string const& path) override {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    unsigned int lastError() override { return static_cast<unsigned int>(GetLastError()); }

    bool isHeldByAnother(unsigned int code) override {
        // Both codes count as held, so the load waits and tries again on either.
        return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    }

    string errorText(unsigned int code) override {
        char text[512];
        DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, text, sizeof text, nullptr);
        // System messages end in a line break and usually a period; they are cut because the
        // caller puts the text in parentheses and adds its own period.
        while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' ||
                         text[n - 1] == '.'))
            --n;
        // Without system text the code itself is shown, as "error 5".
        return n ? string(text, n) : "error " + toString(code);
    }

    void pause(unsigned int milliseconds) override { Sleep(milliseconds); }
};

} // namespace

ISettingsFiles* getPlatformSettingsFiles() {
    static WinSettingsFiles files;
    return &files;
}
