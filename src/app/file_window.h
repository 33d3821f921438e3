// The device's file table as a file manager: its "Upload..." button and
// "Download" command, dragging rows out into other programs (their contents
// downloaded into placeholders while the drop completes), dropping local
// files onto the table or anywhere on the main window to upload them, and
// rows dragged within the table onto a folder row moved into it. The
// transfers themselves are file_transfer.h's.
#pragma once

class IBase;
class ITablePane;
class IWindow;

// The file slot's hook (gen/slot_file.h): the pane's table gets a drag
// source and drop hooks, its button bar "Upload...", the pane a "Download"
// command on the selection.
void fileTableButtons(ITablePane* pane);

// At application start: the main window takes drops of local files (the
// "Files" window opens and they go to the top of the device's list), and
// file tables get their buttons. Undone when the main window goes.
void registerFileDropTarget(IWindow* mainWindow);
void unregisterFileDropTarget();

class ICopyHooks;
class IPasteHooks;
class Table;

// The table's drag source (count 0): fill makes placeholders, deliver
// downloads into them, release deletes them.
ICopyHooks* createFileDragSource();
// The drop hooks (count 0) of a file table, or of the main window (null).
IPasteHooks* createFileDropHooks(Table* table);
