// The file window's two dialogs, apart from the window code (the shell's
// headers and the toolkit's both name a font class).
#pragma once

#include "base/string.h"
#include "base/vector.h"

struct HWND__;

// "Upload File": the chosen files' full paths; false (and "GetOpenFileName
// failed" logged) when the dialog fails or is cancelled.
bool chooseUploadFiles(HWND__* owner, vector<string>& paths);
// "Select Download Folder:": the chosen folder, or empty when cancelled.
string chooseDownloadFolder(HWND__* owner);
