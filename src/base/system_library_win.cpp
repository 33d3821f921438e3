// The full-path loader of Windows' own libraries (see system_library_win.h).
#include "base/system_library_win.h"

#include <string.h>

namespace {

unsigned int const PATH_BUFFER = 261;

} // namespace

HMODULE loadSystemLibrary(char const* name) {
    char path[PATH_BUFFER];
    UINT n = GetSystemDirectoryA(path, sizeof path);
    size_t length = name ? strlen(name) : 0;
    // Fails with nothing loaded when the folder can't be read, the name is null or empty, or
    // folder, backslash, name and NUL would not fit; a too-small buffer's result fails the same
    // test.
    if (n == 0 || length == 0 || n + 1 + length >= sizeof path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    path[n] = '\\';
    memcpy(path + n + 1, name, length + 1);
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
