// The table pane's command rules apart from its window: which toolbar items a
// bound map shows, which the selection enables, the context menu's entries,
// the key bindings, and the requests that Remove, Enable, Disable and a drag
// reorder send through the map. The pane's window (table_pane_win.cpp) asks
// these and applies the answers to its toolbar, table and menus, so the rules
// run and are tested without a window.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class IGenericMap;
class IMapModel;
class IObject;

// Toolbar item ids; 3, 6, 8, 10 and 13 are separators.
enum TablePaneItem {
    PANE_ADD = 1,
    PANE_REMOVE = 2,
    PANE_SEP_EDIT = 3,
    PANE_ENABLE = 4,
    PANE_DISABLE = 5,
    PANE_SEP_STATE = 6,
    PANE_COMMENT = 7,
    PANE_SEP_COMMENT = 8,
    PANE_FILTER = 9,
    PANE_SEP_FILTER = 10,
    PANE_COPY = 11,
    PANE_PASTE = 12,
    PANE_SEP_CLIPBOARD = 13,
    PANE_FREEZE = 14,
};

// Fields an object's packer carries under these numbers.
enum TablePaneTag {
    TAG_ENABLED = 1, // a byte
    TAG_DYNAMIC = 2, // a byte
    TAG_COMMENT = 4, // a string
};

// A set of item ids as bits (bit n for item n).
inline unsigned int itemBit(int id) {
    return 1u << id;
}

// The command items (1 to 8, 11 to 13) an editable pane shows for the map
// (none for null). Filter (9) and its separator are not among them.
unsigned int shownCommandItems(IGenericMap* map);
// The mask of the items the pane hides when it has no map.
unsigned int commandItemMask();

// Of Remove, Enable, Disable, Comment and Copy, those the selection enables.
// objectIds and commentIds are the selected object and comment rows that the
// table shows: the commands never act on selected rows a filter hides.
unsigned int enabledSelectionItems(IGenericMap* map, vector<unsigned int> const& objectIds,
                                   vector<unsigned int> const& commentIds);
// The items enabledSelectionItems decides on.
unsigned int selectionItemMask();

// Whether the object's dynamic field reads true (false without one).
bool isDynamicObject(IObject* object);

// One remove request per found object, then the comment of each found,
// static object among the comment rows that is not an object row is cleared
// with a set request.
void removeRows(IGenericMap* map, vector<unsigned int> const& objectIds,
                vector<unsigned int> const& commentIds);
// Writes the enabled field of each found, static object and commits it.
void setRowsEnabled(IGenericMap* map, vector<unsigned int> const& objectIds, bool enabled);
// The object the Comment command opens: the lowest selected object row, else
// the lowest comment row; null when none is found.
IObject* commentTarget(IGenericMap* map, vector<unsigned int> const& objectIds,
                       vector<unsigned int> const& commentIds);

// Moves the rows (ids in table order) before target (-1: the end) with as
// few move requests as keep them in order there; rows reads device order.
void reorderRows(IGenericMap* map, IMapModel* rows, vector<unsigned int> const& ids,
                 unsigned int target);

// The key bindings: the item a key code presses (KEY_RELOAD for F5).
struct PaneKey {
    unsigned int code;
    int item;
};
int const KEY_RELOAD = -1;
vector<PaneKey> const& paneKeys();

// Context menu ids.
enum TablePaneMenuId {
    MENU_SELECT_ALL = 0x1000,
    MENU_ADD = 0x1001,
    MENU_REMOVE = 0x1002,
    MENU_ENABLE = 0x1003,
    MENU_DISABLE = 0x1004,
    MENU_COMMENT = 0x1005,
    MENU_ADD_TYPE = 0x2000,
    MENU_EXTRA = 0x4000,
};

// One line of the pane's part of the context menu: a separator (id 0), an
// entry, or the "Add" entry with a submenu of the types (submenu true); a
// greyed entry is shown but cannot be chosen.
struct PaneMenuLine {
    unsigned int id;
    string label;
    bool submenu;
    bool greyed;
};

// An entry the host added; a greyed one is shown but cannot be chosen.
struct PaneMenuExtra {
    string label;
    bool needsObject;
    bool greyed;
};

// The pane's context-menu lines for the map, its object types, the object
// under the mouse (or null) and the extra entries.
void paneMenuLines(IGenericMap* map, vector<string> const& typeNames, IObject* underMouse,
                   vector<PaneMenuExtra> const& extras, vector<PaneMenuLine>& lines);
