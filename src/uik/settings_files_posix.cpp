// The settings manager's file operations in the native build, over POSIX
// calls: the same steps as on Windows (a temporary file in the target's
// folder, a replacing rename).

#include "uik/settings_files.h"

#include "base/files.h"
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(string const& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class PosixSettingsFiles : public ISettingsFiles {
public:
    string folderOf(string const& name) override {
        string path = name;
        if (path.empty() || path[0] != '/') {
            char cwd[4096];
            if (!getcwd(cwd, sizeof(cwd)))
                return string();
            path = string(cwd) + "/" + name;
        }
        string folder = cutAfterLastSeparator(path);
        return folder.empty() ? string("/") : folder;
    }

    bool createFolder(string const& folder) override {
        if (isFolder(folder))
            return true;
        string parent = cutAfterLastSeparator(folder);
        if (!parent.empty() && !createFolder(parent))
            return false;
        return mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(folder));
    }

    string makeTemporaryFile(string const& folder) override {
        return makeTempFileIn(folder, SETTINGS_TEMP_PREFIX);
    }

    FILE* open(string const& path, char const* mode) override { return fopen(path.c_str(), mode); }

    bool flush(FILE* file) override { return fflush(file) == 0 && fsync(fileno(file)) == 0; }

    bool close(FILE* file) override { return fclose(file) == 0; }

    void removeEmptyFolder(string const& path) override { rmdir(path.c_str()); }

    bool replace(string const& source, string const& target) override {
        return replaceFile(source, target);
    }

    // A hard link cannot take a name in use; the old name then goes.
    bool rename(string const& source, string const& target) override {
        if (link(source.c_str(), target.c_str()) != 0)
            return false;
        unlink(source.c_str());
        return true;
    }

    void remove(string const& path) override { removeTempFile(path); }

    bool exists(string const& path) override {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    unsigned int lastError() override { return static_cast<unsigned int>(errno); }

    // Opening a file here is never refused for another's open of it.
    bool isHeldByAnother(unsigned int) override { return false; }

    string errorText(unsigned int code) override { return strerror(static_cast<int>(code)); }

    void pause(unsigned int milliseconds) override { usleep(milliseconds * 1000u); }
};

} // namespace

ISettingsFiles* getPlatformSettingsFiles() {
    static PosixSettingsFiles files;
    return &files;
}
