// The file window's open-file and folder dialogs (see file_window_dialogs.h).
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include "app/file_window_dialogs.h"

#include "app/file_drop_list.h"
#include "base/stream.h"
#include "uik/modal_loop.h"

namespace {

// Buffer size in characters for the dialog's result. With several files chosen it holds the folder
// and then each name, each ended by a null, so a selection that does not fit makes the dialog call
// fail.
unsigned int const OPEN_RESULT_SIZE = 4160;
// Explorer style, file and path must exist, several files, no read-only box.
unsigned int const OPEN_FLAGS = 0x81A04;
// File-system folders only, an edit box, the new dialog style.
unsigned int const FOLDER_FLAGS = 0x51;

} // namespace

bool chooseUploadFiles(HWND owner, vector<string>& paths) {
    char current[MAX_PATH] = "";
    // If the current folder cannot be read into the buffer, current stays empty and the dialog
    // picks its own start folder.
    GetCurrentDirectoryA(sizeof current, current);
    // Zero-filled so the dialog opens with no file name filled in.
    vector<char> result(OPEN_RESULT_SIZE, 0);
    OPENFILENAMEA dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = result.data();
    dialog.nMaxFile = OPEN_RESULT_SIZE;
    dialog.lpstrTitle = "Upload File";
    dialog.lpstrInitialDir = current;
    dialog.Flags = OPEN_FLAGS;
    ModalLoop modal;
    if (!GetOpenFileNameA(&dialog)) {
        logStream << "GetOpenFileName failed" << endl;
        return false;
    }
    splitOpenFileResult(result.data(), OPEN_RESULT_SIZE, paths);
    return true;
}

string chooseDownloadFolder(HWND owner) {
    char display[MAX_PATH] = "";
    BROWSEINFOA info;
    ZeroMemory(&info, sizeof info);
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = "Select Download Folder:";
    info.ulFlags = FOLDER_FLAGS;
    ModalLoop modal;
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (!item)
        return string();
    char folder[MAX_PATH] = "";
    // The item list is freed whether or not the conversion worked; a failed conversion also yields
    // an empty string, the same as a cancel.
    bool ok = SHGetPathFromIDListA(item, folder);
    CoTaskMemFree(item);
    return ok ? string(folder) : string();
}
