// The file services of the native build (see files.h): temporary files in
// the temporary folder, folder listings with opendir, and rename, with a
// copy where the two paths lie on different file systems.

#include "base/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

bool copyFile(string const& from, string const& to) {
    FILE* in = fopen(from.c_str(), "rb");
    if (!in)
        return false;
    FILE* out = fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[65536];
    size_t n;
    while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = fwrite(buffer, 1, n, out) == n;
    ok = ok && !ferror(in);
    fclose(in);
    if (out && fclose(out) != 0)
        ok = false;
    return ok;
}

} // namespace

string makeTempFileName() {
    char const* folder = getenv("TMPDIR");
    string pattern = string(folder && *folder ? folder : "/tmp") + "/tlvxXXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return string();
    close(fd);
    return pattern;
}

char const* const CURRENT_FOLDER = "./";

NewFileResult makeNewFile(string const& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return errno == EEXIST ? NEW_FILE_NAME_TAKEN : NEW_FILE_FAILED;
    close(fd);
    return NEW_FILE_MADE;
}

unsigned int currentProcessId() {
    return static_cast<unsigned int>(getpid());
}

// A process of another user, which may not be signalled, runs all the same.
bool processRunning(unsigned int processId) {
    if (processId == 0 || processId > 0x7FFFFFFFu)
        return false;
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

bool flushToDisk(FILE* file) {
    return fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool listFolder(string const& folder, vector<string>& names) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir)) {
        string name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return true;
}

bool replaceFile(string const& from, string const& to) {
    if (rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV || !copyFile(from, to))
        return false;
    remove(from.c_str());
    return true;
}
