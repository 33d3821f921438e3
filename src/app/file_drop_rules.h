// What a drop onto the file table, or onto the main window, does, apart
// from the window code: the effect it offers while the pointer moves, the
// device folder a drop of local files uploads into, and the folder rows
// dragged within the table move to. The rows are device data: a chain of
// "container" ids may loop or run long, so every walk takes each row once.
#pragma once

#include "app/file_transfer.h"

// The drop effect (bits 0-2) and the table's marks over the row under the
// pointer.
unsigned int const FILE_DROP_NONE = 0;
unsigned int const FILE_DROP_COPY = 1;
unsigned int const FILE_DROP_MOVE = 2;
unsigned int const FILE_DROP_ON_FOLDER = 0x40;
unsigned int const FILE_DROP_ON_ROW = 0x80;

enum FileDropRow { FILE_DROP_NO_ROW, FILE_DROP_FOLDER_ROW, FILE_DROP_FILE_ROW };

// The row under the pointer as the feedback sees it (NO_FILE_ROW: none).
FileDropRow dropRowKind(IFileRows* rows, unsigned int rowId);

// The effect word of a drop: none without files; rows of this process move
// within a table and are refused elsewhere; files of another program are
// copied; over a table's row the row's mark is added.
unsigned int fileDropFeedback(bool hasFiles, bool fromThisProcess, bool hasTable, FileDropRow row);

// The device prefix an upload dropped on the row goes to: from the row up
// through "container" to the first folder row, its "File Name" + "/"; ""
// (the top) without a row or a folder.
string fileDropPrefix(IFileRows* rows, unsigned int rowId);

// The folder rows dropped on the row move into: the row when it is a
// folder, else its container; NO_FILE_ROW (the top) without a row.
unsigned int fileMoveTarget(IFileRows* rows, unsigned int rowId);

// Whether the row may move into the folder: not into itself or a folder
// inside it, and not where it already is.
bool fileMoveAllowed(IFileRows* rows, unsigned int rowId, unsigned int folder);
