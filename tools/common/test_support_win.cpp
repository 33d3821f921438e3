// The shared Windows test helpers (see test_support_win.h).
#include "common/test_support_win.h"

#include <string.h>

namespace wintest {

namespace {

// The key under HKEY_CURRENT_USER whose "AppData" value AppDataValue swaps.
char const* const kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

} // namespace

// Takes the path by value so the caller's string is left unchanged. For example, "a/b/c.txt"
// becomes "a\b\c.txt".
std::string windowsPath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string readFile(std::string const& path) {
    // Full sharing lets the file be read while a child still holds it open for writing.
    DWORD const everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_READ, everything, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buf[65536];
    DWORD got = 0;
    // Reads in 64 KiB chunks until ReadFile fails or returns 0 bytes at end of file; what was read
    // before a failure is kept.
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
        text.append(buf, got);
    CloseHandle(h);
    return text;
}

std::string tempFolder(char const* name) {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    // GetTempPathA's result ends in a backslash, so the name is appended directly. For example,
    // name "connect", pid 1234 and tick 5678 give "<temp>tlvx-connect-1234-5678".
    std::string folder = std::string(base) + "tlvx-" + name + "-" +
                         std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Opens or creates the Shell Folders key and records whether "AppData" existed and what it held
// before setting the new value; the destructor puts the old state back.
AppDataValue::AppDataValue(char const* value) {
    RegCreateKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &m_key, nullptr);
    char old[512];
    DWORD size = sizeof old;
    m_had = RegQueryValueExA(m_key, "AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                             &size) == ERROR_SUCCESS;
    // strnlen bounds the copy by the bytes read, so a value stored without its terminating zero is
    // still taken whole.
    if (m_had)
        m_old.assign(old, strnlen(old, size));
    set(value);
}

AppDataValue::~AppDataValue() {
    set(m_had ? m_old.c_str() : nullptr);
    RegCloseKey(m_key);
}

void AppDataValue::set(char const* value) {
    if (value)
        RegSetValueExA(m_key, "AppData", 0, REG_SZ, reinterpret_cast<BYTE const*>(value),
                       strlen(value) + 1);
    else
        RegDeleteValueA(m_key, "AppData");
}

HANDLE inheritableFile(std::string const& path) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, 0, nullptr);
}

bool startPiped(std::string const& program, std::string commandLine, std::string const& outName,
                PROCESS_INFORMATION& child, HANDLE& input, DWORD pipeSize) {
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = inheritableFile(outName);
    // Standard output and error share one handle, so both streams interleave in the same file.
    startup.hStdError = startup.hStdOutput;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    input = nullptr;
    CreatePipe(&readEnd, &input, &inherit, pipeSize);
    // Only the read end is inherited. If the child held a copy of the write end, it would never
    // see end of input after the caller closes its own.
    SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
    startup.hStdInput = readEnd;
    BOOL started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                                  nullptr, nullptr, &startup, &child);
    // The parent's copies are no longer needed once CreateProcess has run, since the child holds
    // its own inherited handles.
    CloseHandle(readEnd);
    CloseHandle(startup.hStdOutput);
    if (!started) {
        CloseHandle(input);
        input = nullptr;
    }
    return started != FALSE;
}

std::string requestRecord(kx::message const& request) {
    vector<unsigned char> body;
    request.flatten(body);
    unsigned int n = body.size();
    // The prefix is n's in-memory bytes, which is little-endian on Windows; a 10-byte body gives
    // 0A 00 00 00 followed by the 10 bytes.
    std::string record(reinterpret_cast<char const*>(&n), 4);
    record.append(reinterpret_cast<char const*>(body.data()), n);
    return record;
}

} // namespace wintest
