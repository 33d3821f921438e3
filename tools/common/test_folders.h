// Making and removing folders in the portable tests, on either platform.
#pragma once

#ifdef _WIN32
#include <direct.h>
inline int makeFolder(char const* path) {
    return _mkdir(path);
}
inline int removeFolder(char const* path) {
    return _rmdir(path);
}
#else
#include <sys/stat.h>
#include <unistd.h>
inline int makeFolder(char const* path) {
    return mkdir(path, 0755);
}
inline int removeFolder(char const* path) {
    return rmdir(path);
}
#endif
