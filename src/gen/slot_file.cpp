// The file slot and the hook through which the file window's code gives a
// file table its transfer buttons.
#include "gen/slot_file.h"

namespace {

FileTableButtons fileButtons = nullptr;

} // namespace

FileTableButtons setFileTableButtons(FileTableButtons hook) {
    FileTableButtons before = fileButtons;
    fileButtons = hook;
    return before;
}

void addFileTableButtons(ITablePane* pane) {
    if (fileButtons)
        fileButtons(pane);
}

void SFile::addColumn(ITablePane* pane) {
    addFileTableButtons(pane);
}

SFile* sfile(char const*) {
    return new SFile();
}

Slot* fileFromNode(JSNode* node) {
    return fromNode(new SFile(), node);
}
