// The update's copy beside the program file it replaces (see
// held_copy_win.h).
#include "app/held_copy_win.h"

#include "base/files.h"
#include "base/stream.h"
#include "base/vector.h"

namespace {

// The copy's access: it writes and deletes itself; others may only read.
DWORD const COPY_ACCESS = GENERIC_READ | GENERIC_WRITE | DELETE;
DWORD const COPY_SHARING = FILE_SHARE_READ;

// Makes the copy's file at a name where nothing is yet (CREATE_NEW opens
// no file, link or folder that is there), keeping the handle that made it.
NewFileResult makeCopyFile(string const& path, void* context) {
    HANDLE made = CreateFileA(path.c_str(), COPY_ACCESS, COPY_SHARING, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NEW_FILE_NAME_TAKEN
                                                                           : NEW_FILE_FAILED;
    }
    *static_cast<HANDLE*>(context) = made;
    return NEW_FILE_MADE;
}

// Copies the whole file from its start; false on any failed or short read
// or write.
bool copyAll(HANDLE from, HANDLE to) {
    // The check read through the same handle and left it at its end.
    SetFilePointer(from, 0, nullptr, FILE_BEGIN);
    char piece[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, piece, sizeof piece, &got, nullptr))
            return false;
        if (got == 0)
            return true;
        DWORD wrote = 0;
        if (!WriteFile(to, piece, got, &wrote, nullptr) || wrote != got)
            return false;
    }
}

// Whether the file has this one name only: a second link would let its
// maker reach the installed program by a name of its own.
bool singlyLinked(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION about;
    return GetFileInformationByHandle(file, &about) && about.nNumberOfLinks == 1;
}

bool renameThroughHold(HANDLE copy, char const* target) {
    int n = MultiByteToWideChar(CP_ACP, 0, target, -1, nullptr, 0);
    if (n <= 1)
        return false;
    size_t nameBytes = static_cast<size_t>(n - 1) * sizeof(wchar_t);
    vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    MultiByteToWideChar(CP_ACP, 0, target, -1, rename->FileName, n);
    return SetFileInformationByHandle(copy, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

} // namespace

HANDLE makeHeldCopyBeside(HANDLE from, char const* target) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (makeTempFileBesideWith(target, makeCopyFile, &copy).empty())
        return INVALID_HANDLE_VALUE;
    if (copyAll(from, copy) && FlushFileBuffers(copy))
        return copy;
    dropHeldCopy(copy);
    return INVALID_HANDLE_VALUE;
}

HeldCopyMove moveHeldCopy(HANDLE copy, char const* target) {
    if (!singlyLinked(copy)) {
        logStream << "ERROR: the copy of the new version has another name" << endl;
        return COPY_REFUSED;
    }
    if (renameThroughHold(copy, target))
        return COPY_MOVED;
    DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ? COPY_BUSY
                                                                            : COPY_REFUSED;
}

void dropHeldCopy(HANDLE copy) {
    FILE_DISPOSITION_INFO gone = {TRUE};
    SetFileInformationByHandle(copy, FileDispositionInfo, &gone, sizeof gone);
    CloseHandle(copy);
}
