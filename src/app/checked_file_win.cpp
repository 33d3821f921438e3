// The copy step's check of its handed program file (see checked_file_win.h).
// The signature is verified through the handed handle itself; the version
// resource is read by the file's path, which names the same file as long as
// the pin is open: the pin opens with read sharing only, which no handle
// with write or delete access allows, and it is the same file as the handed
// handle (same volume, same file index). The publisher it must carry is
// that of the copy step's own file.
#include "app/checked_file_win.h"

#include "app/parse_version.h"
#include "app/updater.h"
#include "base/stream.h"
#include "base/vector.h"

namespace {

unsigned int const WIDE_PATH_LIMIT = 32768;

bool refuse(char const* why) {
    logStream << "ERROR: handed program file refused: " << why << endl;
    return false;
}

// The path of the file the handle is open on, without the "\\?\" prefix
// the system puts before it; empty when it cannot be had.
vector<wchar_t> pathOfHandle(HANDLE file) {
    vector<wchar_t> path(WIDE_PATH_LIMIT);
    DWORD n = GetFinalPathNameByHandleW(file, path.data(), WIDE_PATH_LIMIT,
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= WIDE_PATH_LIMIT)
        return vector<wchar_t>();
    path.resize(n + 1);
    wchar_t const local[] = L"\\\\?\\";
    wchar_t const unc[] = L"\\\\?\\UNC\\";
    if (n > 8 && wcsncmp(path.data(), unc, 8) == 0) {
        // "\\?\UNC\server\share" is "\\server\share".
        path.erase(path.begin() + 1, path.begin() + 7);
    } else if (n > 4 && wcsncmp(path.data(), local, 4) == 0) {
        path.erase(path.begin(), path.begin() + 4);
    }
    return path;
}

// The wide path in a code page; empty when it does not convert whole.
string inCodePage(vector<wchar_t> const& path, UINT codePage) {
    BOOL lost = FALSE;
    BOOL* lossy = codePage == CP_UTF8 ? nullptr : &lost;
    int n = WideCharToMultiByte(codePage, 0, path.data(), -1, nullptr, 0, nullptr, lossy);
    if (n <= 1 || lost)
        return string();
    vector<char> bytes(n);
    WideCharToMultiByte(codePage, 0, path.data(), -1, bytes.data(), n, nullptr, nullptr);
    return string(bytes.data(), static_cast<unsigned int>(n - 1));
}

// The publisher of the running program's own file: the copy step is the new
// program, checked by the updater that started it, so what it installs
// must come from the same publisher. Nothing its starter chose (a setting,
// the environment) names it. Empty when this program is not signed.
string ownPublisher() {
    vector<wchar_t> own(WIDE_PATH_LIMIT);
    DWORD n = GetModuleFileNameW(nullptr, own.data(), WIDE_PATH_LIMIT);
    if (n == 0 || n >= WIDE_PATH_LIMIT)
        return string();
    own.resize(n + 1);
    string path = inCodePage(own, CP_UTF8);
    if (path.empty())
        return string();
    // Read through a hold that keeps the file from changing meanwhile; a
    // running program's file cannot be written anyway, so without the hold
    // it is read by its path.
    HANDLE held = CreateFileW(own.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return trustedSignerOf(path, nullptr);
    string publisher = trustedSignerOf(path, held);
    CloseHandle(held);
    return publisher;
}

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION one, two;
    return GetFileInformationByHandle(a, &one) && GetFileInformationByHandle(b, &two) &&
           one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
           one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
}

// Pins the handed file and checks what it holds; false (pin closed) when
// it is not this program's signed file.
bool checkPinned(HANDLE handed, vector<wchar_t> const& path, HANDLE pin) {
    if (!sameFile(handed, pin))
        return refuse("not the file at its path");
    string publisher = ownPublisher();
    if (publisher.empty())
        return refuse("this program is not signed");
    string utf8 = inCodePage(path, CP_UTF8);
    if (utf8.empty() || !checkCodeSignature(utf8, handed, publisher))
        return refuse("signature");
    string version = programFileVersion(inCodePage(path, CP_ACP));
    if (parseVersion(version) == 0 || parseVersion(version) != parseVersion(kProgramVersion)) {
        logStream << "program version refused: \"" << version << "\", expected " << kProgramVersion
                  << endl;
        return refuse("version");
    }
    return true;
}

} // namespace

bool checkHandedProgramFile(HANDLE handed, HANDLE* pin) {
    *pin = INVALID_HANDLE_VALUE;
    // A stale number, a pipe, a console or a device is no program file.
    if (GetFileType(handed) != FILE_TYPE_DISK)
        return refuse("not a file on disk");
    vector<wchar_t> path = pathOfHandle(handed);
    if (path.empty())
        return refuse("no path");
    HANDLE held = CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return refuse("cannot be held unchanged");
    if (!checkPinned(handed, path, held)) {
        CloseHandle(held);
        return false;
    }
    *pin = held;
    return true;
}
