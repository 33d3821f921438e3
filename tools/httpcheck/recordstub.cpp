// recordstub: the stand-in for a new program file in the updater's tests.
// It writes its command line, one line, to the file that the variable
// TOLVEX_STUB_RECORD names, and ends; the tests sign it in several ways
// and let the updater download and (maybe) start it.
#include <windows.h>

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
    CloseHandle(file);
    return 0;
}
