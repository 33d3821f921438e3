// The file slot: gives a table of device files its upload and download
// buttons through a hook that the file window's code sets. It adds no
// column and no form field, and holds nothing in the record.
#pragma once

#include "gen/slot.h"

class SFile : public Slot {
public:
    // Calls the file-table hook, when one is set, with the pane.
    void addColumn(ITablePane* pane) override;
    void addView(IObjectPane*, void*, bool, Views&) override {}
    bool needsId() override { return false; }
};

// The text is not used: the file slot needs no name.
SFile* sfile(char const* name);
Slot* fileFromNode(JSNode* node);

// The hook that gives a file table its "Upload..." and "Download" buttons;
// answers the one before (null: none).
typedef void (*FileTableButtons)(ITablePane* pane);
FileTableButtons setFileTableButtons(FileTableButtons hook);
// Calls the hook when one is set.
void addFileTableButtons(ITablePane* pane);
