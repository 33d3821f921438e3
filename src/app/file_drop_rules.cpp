// The drop rules of the file table (see file_drop_rules.h).
#include "app/file_drop_rules.h"

#include "base/tree.h"

// A null rows source, NO_FILE_ROW, or an id not in the table all count as no row.
FileDropRow dropRowKind(IFileRows* rows, unsigned int rowId) {
    FileRow row;
    if (rowId == NO_FILE_ROW || !rows || !rows->find(rowId, row))
        return FILE_DROP_NO_ROW;
    return row.type == FILE_ROW_FOLDER ? FILE_DROP_FOLDER_ROW : FILE_DROP_FILE_ROW;
}

// Rows of this process over a folder row in a table give MOVE | ON_FOLDER = 0x42. Another
// program's files over no row give COPY = 1.
unsigned int fileDropFeedback(bool hasFiles, bool fromThisProcess, bool hasTable, FileDropRow row) {
    if (!hasFiles)
        return FILE_DROP_NONE;
    if (fromThisProcess && !hasTable)
        return FILE_DROP_NONE;
    unsigned int effect = fromThisProcess ? FILE_DROP_MOVE : FILE_DROP_COPY;
    if (!hasTable || row == FILE_DROP_NO_ROW)
        return effect;
    return effect | (row == FILE_DROP_FOLDER_ROW ? FILE_DROP_ON_FOLDER : FILE_DROP_ON_ROW);
}

// The seen set stops a looping container chain, and a row that cannot be found ends the walk with
// "" (the top). The name is the full device name, so a nested folder yields its whole path plus
// "/".
string fileDropPrefix(IFileRows* rows, unsigned int rowId) {
    tree<unsigned int> seen;
    FileRow row;
    for (unsigned int id = rowId; id != NO_FILE_ROW && rows && seen.insertUnique(id).inserted;
         id = row.container) {
        if (!rows->find(id, row))
            break;
        if (row.type == FILE_ROW_FOLDER)
            return row.name + "/";
    }
    return string();
}

unsigned int fileMoveTarget(IFileRows* rows, unsigned int rowId) {
    FileRow row;
    if (rowId == NO_FILE_ROW || !rows || !rows->find(rowId, row))
        return NO_FILE_ROW;
    return row.type == FILE_ROW_FOLDER ? rowId : row.container;
}

// When folder is NO_FILE_ROW (the top), the walk is skipped, so only the already-there check
// applies.
bool fileMoveAllowed(IFileRows* rows, unsigned int rowId, unsigned int folder) {
    FileRow row;
    if (!rows || !rows->find(rowId, row) || row.container == folder)
        return false;
    // The target must not lie inside the row: walk up from it.
    tree<unsigned int> seen;
    FileRow up;
    // Reaching rowId covers both folder == rowId and a folder below it. A missing row or a loop
    // ends the walk and allows the move.
    for (unsigned int id = folder; id != NO_FILE_ROW && seen.insertUnique(id).inserted;
         id = up.container) {
        if (id == rowId)
            return false;
        if (!rows->find(id, up))
            break;
    }
    return true;
}
