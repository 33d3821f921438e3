// recordstub: the stand-in for a new program file in the updater's tests.
// It writes its command line, one line, to the file that the variable
// TOLVEX_STUB_RECORD names, then, when the updater handed it the checked
// file, "checked file: N bytes" with the bytes read through that handle,
// and ends; the tests sign it in several ways and let the updater download
// and (maybe) start it.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

// The bytes readable through the handed handle, from its start; -1 when
// none was handed or it cannot be read.
long long checkedFileBytes() {
    char value[32];
    DWORD n = GetEnvironmentVariableA("TOLVEX_CHECKED_FILE", value, sizeof value);
    if (n == 0 || n >= sizeof value)
        return -1;
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(strtoull(value, nullptr, 10)));
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return -1;
    long long total = 0;
    char piece[4096];
    DWORD got = 0;
    while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0)
        total += got;
    return total;
}

} // namespace

int main() {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("TOLVEX_STUB_RECORD", path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return 1;
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    char const* line = GetCommandLineA();
    DWORD written = 0;
    WriteFile(file, line, lstrlenA(line), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    long long checked = checkedFileBytes();
    if (checked >= 0) {
        char text[64];
        int length = snprintf(text, sizeof text, "checked file: %lld bytes\n", checked);
        WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    }
    CloseHandle(file);
    return 0;
}
