// The file services of the native build (see files.h): temporary files in
// the temporary folder, folder listings with opendir, and rename, with a
// copy where the two paths lie on different file systems.

#include "base/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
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

// A hold is an open descriptor with an exclusive lock: a clean-up that
// cannot take the lock leaves the file.
NewFileResult makeHeldNewFile(string const& path, FileHold& hold) {
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return errno == EEXIST ? NEW_FILE_NAME_TAKEN : NEW_FILE_FAILED;
    flock(fd, LOCK_EX | LOCK_NB);
    hold = fd;
    return NEW_FILE_MADE;
}

FileHold holdFile(string const& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return NO_FILE_HOLD;
    flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

void releaseFileHold(FileHold hold) {
    if (hold != NO_FILE_HOLD)
        close(static_cast<int>(hold));
}

bool removeUnheldFile(string const& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    bool unheld = flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path.c_str()) == 0;
    close(fd);
    return unheld;
}

unsigned int currentProcessId() {
    return static_cast<unsigned int>(getpid());
}

unsigned long long clockNoise() {
    timespec now = {0, 0}, counter = {0, 0};
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_MONOTONIC, &counter);
    unsigned long long time =
        static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + now.tv_nsec;
    return time ^ (static_cast<unsigned long long>(counter.tv_nsec) << 21);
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

// As on Windows, a held temporary file lets go before it moves and holds
// again when the move fails, with the move's error kept.
bool replaceFile(string const& from, string const& to) {
    bool held = releaseTempFile(from);
    if (rename(from.c_str(), to.c_str()) == 0)
        return true;
    int error = errno;
    if (error == EXDEV && copyFile(from, to)) {
        remove(from.c_str());
        return true;
    }
    if (held)
        holdTempFile(from);
    errno = error;
    return false;
}
