// Feeds arbitrary device names to the local-name rule and the path builder:
// a built path is always the folder, one backslash and a single component
// that the rule accepts, never longer than the limit.
#include "app/local_names.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 600)
        return 0;
    string const folder("C:\\Users\\test\\Downloads");
    string name(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size));
    string path;
    LocalNameFault fault = buildLocalPath(folder, name, path);
    if (fault != LOCAL_NAME_OK) {
        if (!path.empty())
            __builtin_trap();
        return 0;
    }
    if (path.length() > LOCAL_PATH_LIMIT || path.length() != folder.length() + 1 + name.length())
        __builtin_trap();
    if (memcmp(path.c_str(), folder.c_str(), folder.length()) != 0 || path[folder.length()] != '\\')
        __builtin_trap();
    char const* rest = path.c_str() + folder.length() + 1;
    // One component: nothing that separates, names a stream or climbs.
    if (strpbrk(rest, "\\/:") || !strcmp(rest, "..") || !strcmp(rest, ".") ||
        strlen(rest) != name.length())
        __builtin_trap();
    return 0;
}
