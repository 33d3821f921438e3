// The sessions folder and its dialogs (see sessions_folder.h).
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include "app/sessions_folder.h"

#include "app/connect_settings.h"
#include "app/data_folder.h"
#include "app/session_names.h"
#include "base/files.h"
#include "base/stream.h"
#include "base/vector.h"
#include "link/address_book.h"
#include "link/address_book_file.h"
#include "link/handler.h"
#include "link/looper.h"
#include "uik/modal_loop.h"

namespace {

// The first line of at most maxBytes of the file, trimmed; false, with the
// system's error code, when the file cannot be opened or read.
bool readTrimmedFirstLine(string const& file, unsigned int maxBytes, string& line, DWORD& code) {
    // OPEN_EXISTING makes a missing file fail with ERROR_FILE_NOT_FOUND, which readSessionPath
    // tells apart from every other error.
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        code = GetLastError();
        return false;
    }
    vector<char> bytes(maxBytes);
    DWORD got = 0;
    // This is a single read of at most maxBytes, so a longer file is cut off; a first line longer
    // than maxBytes comes back cut at that size.
    BOOL ok = ReadFile(h, bytes.data(), maxBytes, &got, nullptr);
    // The code is taken before CloseHandle, which could overwrite the last error.
    code = GetLastError();
    CloseHandle(h);
    if (!ok)
        return false;
    // Only the got bytes read form the text; for example "  D:\work  \nold" gives the line
    // "D:\work".
    string text(bytes.data(), got);
    unsigned int end = text.find('\n');
    line = trimmedText(end == string::npos ? text : string(text, 0, end));
    return true;
}

} // namespace

// The error code is dropped, so an unreadable file and an empty first line both give empty.
string readFirstLine(string const& file, unsigned int maxBytes) {
    string line;
    DWORD code = 0;
    return readTrimmedFirstLine(file, maxBytes, line, code) ? line : string();
}

namespace {

// A short write counts as a failure, so a partly written record is never renamed over the old one.
bool writeWhole(HANDLE h, string const& text) {
    DWORD wrote = 0;
    return WriteFile(h, text.data(), text.size(), &wrote, nullptr) && wrote == text.size();
}

// Writes the folder to a temporary file beside "sessionpath" and renames it
// over, so a failed write leaves the old folder recorded.
bool writeSessionPath(string const& file, string const& folder) {
    // The temporary file lies beside the record, so the rename stays within one folder.
    string temp = file + ".tmp";
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        logStream << "could not write " << temp << " err=" << (unsigned int)GetLastError() << endl;
        return false;
    }
    // Flushing puts the bytes on the disk before the rename makes them the record; no line end is
    // written, since reading takes the first line anyway.
    bool ok = writeWhole(h, folder) && FlushFileBuffers(h);
    // The handle is closed even after a failed write, and a failed close also fails the record.
    ok = CloseHandle(h) && ok;
    // On any failure the temporary file is deleted and the old record stays as it was.
    if (!ok || !replaceFile(temp, file)) {
        logStream << "could not record the sessions folder " << folder << endl;
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}

// Without the replace flag: a session file already in to is never written
// over.
bool moveWithoutReplacing(string const& from, string const& to, string const& name) {
    string source = from + "\\" + name;
    string target = to + "\\" + name;
    // Copy-allowed lets a move to another drive become a copy and delete, and write-through
    // returns only once that is on the disk.
    if (MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
        return true;
    logStream << "could not move " << source << " err=" << (unsigned int)GetLastError() << endl;
    return false;
}

// "sessionpath" as it is: missing only when the system says there is no
// such file; a first line longer than a folder is no folder.
SessionRecordRead readSessionPath(string const& file, string& folder) {
    DWORD code = 0;
    // Reading 1024 bytes, well above the limit, means a line that is too long still reads as too
    // long; it is not cut down to a shorter path that looks valid.
    if (!readTrimmedFirstLine(file, 1024, folder, code)) {
        if (code == ERROR_FILE_NOT_FOUND)
            return SESSION_RECORD_MISSING;
        logStream << "could not read " << file << " err=" << (unsigned int)code << endl;
        return SESSION_RECORD_UNREADABLE;
    }
    // For example, a 300-byte line is refused, and sessionsFolderAtStart then uses the data
    // folder's "sessions" folder for this run without writing the record.
    if (folder.size() > SESSIONS_FOLDER_LIMIT) {
        logStream << "sessionpath too long" << endl;
        return SESSION_RECORD_UNREADABLE;
    }
    return SESSION_RECORD_READ;
}

// The program's file system for the sessions folder.
class PlatformSessionFiles : public ISessionFolderFiles {
public:
    SessionPathKind kindOf(string const& path) override {
        DWORD attributes = GetFileAttributesA(path.c_str());
        // A path whose attributes cannot be read, for any reason, counts as missing.
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return SESSION_PATH_MISSING;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? SESSION_PATH_FOLDER : SESSION_PATH_OTHER;
    }
    bool list(string const& folder, vector<string>& names) override {
        return listFolder(folder, names);
    }
    bool move(string const& from, string const& to, string const& name) override {
        return moveWithoutReplacing(from, to, name);
    }
    void makeFolder(string const& folder) override { CreateDirectoryA(folder.c_str(), nullptr); }
    bool writeRecord(string const& folder) override {
        // When the record's file name is empty, writing fails and reading reports the record as
        // missing, as on a first start.
        string record = getSessionPathFileName();
        return !record.empty() && writeSessionPath(record, folder);
    }
    SessionRecordRead readRecord(string& folder) override {
        string record = getSessionPathFileName();
        return record.empty() ? SESSION_RECORD_MISSING : readSessionPath(record, folder);
    }
};

// Once the browser is shown, the folder passed as lParam (a string, hence TRUE) becomes its
// selection.
int CALLBACK selectCurrent(HWND dialog, UINT message, LPARAM, LPARAM current) {
    if (message == BFFM_INITIALIZED)
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, current);
    return 0;
}

} // namespace

SessionsFolderChange startSessionsFolder() {
    PlatformSessionFiles files;
    // With no data folder the result is an empty folder and no problem.
    SessionsFolderChange change = sessionsFolderAtStart(files, getDataFolder());
    if (!change.problem.empty())
        logStream << change.problem << endl;
    return change;
}

SessionsFolderChange moveSessionFiles(string const& from, string const& to) {
    PlatformSessionFiles files;
    SessionsFolderChange change = relocateSessions(files, from, to);
    if (!change.problem.empty())
        logStream << change.problem << endl;
    return change;
}

void announceSessionsFolder(string const& folder) {
    unsigned int const path[3] = {0, ADDRESS_BOOK_ID, PATH_END};
    kx::message m;
    m.setString(book::ADDRESS, folder);
    getGlobalHandler()->command(book::CMD_SESSIONS_FOLDER, path, m);
}

string browseSessionsFolder(HWND__* owner, string const& current) {
    char display[MAX_PATH] = "";
    BROWSEINFOA info;
    ZeroMemory(&info, sizeof info);
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = "Select Sessions Folder:";
    info.ulFlags = 0x51;
    info.lpfn = selectCurrent;
    // The pointer stays valid because current outlives the modal browser call.
    info.lParam = reinterpret_cast<LPARAM>(current.c_str());
    ModalLoop modal;
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (!item)
        return string();
    char path[MAX_PATH] = "";
    bool ok = SHGetPathFromIDListA(item, path);
    // The item is freed whether or not it converts, and an item with no file-system path gives
    // empty.
    CoTaskMemFree(item);
    return ok ? string(path) : string();
}

string browseSessionFile(HWND__* owner, string const& folder, string const& name,
                         string const& address) {
    string shown = name == NO_SESSION ? string(OWN_SESSION_NAME) : name;
    // A refused name starts the dialog without a file.
    string path = sessionFilePath(folder, shown, address).path;
    char file[MAX_PATH] = "";
    // A path longer than the buffer is cut to MAX_PATH minus one and stays terminated.
    lstrcpynA(file, path.c_str(), sizeof file);
    OPENFILENAMEA dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = "Tolvex Session\0*.ZEF\0All Files\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrTitle = "Open Session";
    dialog.lpstrDefExt = "ZEF";
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    dialog.lpstrInitialDir = current;
    dialog.Flags = 0x1804;
    ModalLoop modal;
    if (!GetOpenFileNameA(&dialog)) {
        logStream << "GetOpenFileName failed" << endl;
        return string();
    }
    // The chosen full path becomes the Session box text, relative when it lies inside the sessions
    // folder.
    return browsedSessionName(file, folder);
}
