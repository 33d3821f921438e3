// The table: the program's list window. It shows the objects of one main row
// source (an object map or another IMapModel), optionally joined with further
// sources by key, through a list of columns; keeps a visible-row index, a
// selection of row keys, a cursor row and scroll positions; listens to the
// sources' change events; and talks to its owner through listeners, key
// bindings, menu hooks and a status field. Built-in columns come first ("#",
// the icon and flag column, "_name", "_value"), then the owner's, and
// "Comment" last; owner columns are numbered from 0 (entry index - 4).
#pragma once

#include "uik/ole.h"
#include "uik/window.h"
#include "widgets/table_column.h"
#include "widgets/table_events.h"

class IFilterBar;
class IMenu;
class IMessage;
class IObject;
class IStatusText;

// The owner's part of the table's context menu: its entries (ids 4096 and
// above) and what they do.
class ITableMenuHooks : public virtual IBase {
public:
    virtual void addItems(TableEvent* event, IMenu* menu) = 0;
    virtual void command(TableEvent* event, unsigned int id) = 0;
};

typedef bool (*RowAcceptFunction)(IObject* object, void* context1, void* context2);

// The table is its own drop target's paste hooks (canPaste, paste and
// dragLeave are dragOver, drop and dragLeave below) and its own default copy
// hooks (copy and render answer true, dataReleased does nothing).
class Table : public IWindow, public ICopyHooks, public IPasteHooks {
public:
    enum { ID = 10 };

    // Replaces all sources by the owner's row source (cast 205); null empties.
    virtual void setSource(IBase* owner) = 0;
    // A joined source; null joins the main source again under a new index.
    virtual void addSource(IBase* owner) = 0;
    virtual void setMenuHooks(ITableMenuHooks* hooks) = 0;
    virtual IMapModel* getSource() = 0;
    virtual void setStatusText(IStatusText* status) = 0;
    // The text edit whose text the Find search follows (Ctrl+F, F3, "/").
    virtual void setFindEdit(IWindow* edit) = 0;
    virtual void setSubPane(IWindow* pane) = 0;
    virtual void setHierarchical(bool on) = 0;
    virtual void setStrictOrder(bool on) = 0;
    virtual void setIconColumnVisible(bool visible) = 0;
    virtual void setShowCategories(bool on) = 0;
    virtual bool isShowCategories() = 0;
    virtual void setDetailMode(bool on) = 0;
    virtual bool isDetailMode() = 0;
    virtual void setCommentsAvailable(bool on) = 0;
    virtual void setDetailModeAvailable(bool on) = 0;
    // User column numbers of the sort keys, primary first; a descending key
    // as 255 minus the number.
    virtual void setSortColumns(vector<unsigned int>& columns) = 0;
    virtual void getSortColumns(vector<unsigned int>& columns) = 0;
    virtual void setAcceptFunction(RowAcceptFunction function, void* context1, void* context2) = 0;
    virtual void reload() = 0;
    virtual void setFrozen(bool frozen) = 0;
    virtual void addColumn(IColumn* column, string const& title, int width, string const& unit,
                           bool visible, IFilterFactory* filterFactory) = 0;
    virtual void addHiddenColumn(string const& title, IFilterFactory* filterFactory) = 0;
    virtual void setColumnVisible(int userColumn, bool visible) = 0;
    virtual void setColumnVisible(string const& title, bool visible) = 0;
    virtual void showKey(unsigned int key) = 0;
    virtual void setFollowTail(bool on) = 0;
    virtual void setPreferredRows(unsigned int rows, bool force) = 0;
    // 96-DPI width of an entry (index into all entries); past the end ignored.
    virtual void setColumnWidth(unsigned int entryIndex, int width) = 0;
    virtual void setSingleSelection(bool on) = 0;
    virtual void selectAll() = 0;
    // The selection's readers take what the user sees: a filter may hide
    // selected rows, which the selection keeps (and the status counts) for
    // when they show again, but no command, menu entry, drag or other
    // window acts on them. Keys ascend.
    virtual bool hasSelection() = 0;
    virtual unsigned int getSelectedKeys(vector<unsigned int>& keys) = 0;
    virtual bool hasMarked() = 0;
    virtual unsigned int getMarkedKeys(vector<unsigned int>& keys) = 0;
    // Every selected key, those hidden included: what the selection keeps.
    virtual unsigned int getKeptSelection(vector<unsigned int>& keys) = 0;
    // The key of the row under the point (moved 8 px down when asked), or -1.
    virtual unsigned int keyAt(Point const& p, bool lower) = 0;
    // The selected rows shown, in display order.
    virtual unsigned int getSelectionInOrder(vector<unsigned int>& keys) = 0;
    // getSelectedKeys and getMarkedKeys at once. The selection listeners
    // are told when this changes, with the selection or with the rows.
    virtual void getShownSelection(vector<unsigned int>& rows, vector<unsigned int>& comments) = 0;
    virtual void setActivateListener(EventListener* listener, bool onClick) = 0;
    virtual void removeActivateListener(EventListener* listener) = 0;
    // Told when rows are dropped at a new place; turns strict order on.
    virtual void setMoveListener(EventListener* listener) = 0;
    // Clears it when it is the one set, and turns strict order off.
    virtual void removeMoveListener(EventListener* listener) = 0;
    virtual void addSelectionListener(EventListener* listener) = 0;
    virtual void removeSelectionListener(EventListener* listener) = 0;
    // Told after the table is shown or hidden, itself or with a window
    // around it: it then follows its rows again, or has stopped.
    virtual void addShownListener(EventListener* listener) = 0;
    // key: a virtual-key code, KEY_BINDING_CTRL set for Ctrl.
    virtual void addKeyBinding(unsigned int key, EventListener* listener, int tag) = 0;
    virtual void setInlineComments(bool on) = 0;

    // Copy and drag source: with copy hooks, dragging rows starts an OLE
    // drag of the selection and copy() puts it on the clipboard.
    virtual void setCopyHooks(ICopyHooks* hooks) = 0;
    // Paste and drop handling; registers the drop target at once when the
    // table is realized and not in strict order.
    virtual void setPasteHooks(IPasteHooks* hooks) = 0;
    // The hooks' own copy, paste and dragLeave stay callable beside these.
    using ICopyHooks::copy;
    using IPasteHooks::dragLeave;
    using IPasteHooks::paste;
    virtual void copy() = 0;
    virtual void paste() = 0;
    // The drop-target side: an effect word (bits 0-2 the OLE effect, 0x40
    // highlight the row under the pointer, 0x80 an insertion mark), the drop
    // and the leave.
    virtual unsigned int dragOver(int keys, IDataObject* data, Point const& p) = 0;
    virtual bool drop(int keys, IDataObject* data, Point const& p) = 0;
    virtual void dragLeave() = 0;
    // The drop marks for the owner's and the tests' eyes: -1 when none.
    virtual int getDropRow() = 0;
    virtual int getDropIndex() = 0;

    // The incremental search: lower-cases the text, moves the cursor to the
    // next row with a cell containing it and highlights it.
    virtual void find(string const& text, bool next) = 0;
    virtual void clearFind() = 0;
    virtual void showContextMenu(int row, Point const& at) = 0;
    virtual bool scrollVertical(int kind, int pixels, int position) = 0;
    virtual bool scrollHorizontal(int kind, int pixels, int position) = 0;
    virtual bool bringIntoView(unsigned int row) = 0;

    // Read-outs for the owner and tests.
    virtual unsigned int getRowCount() = 0;
    virtual int getCursorRow() = 0;
    virtual int getRowHeight() = 0;
    virtual int getHeaderHeight() = 0;
    virtual int getScrollPosition() = 0;
    // The row area's height less the header, in whole rows.
    virtual int getPageHeight() = 0;
    virtual ColumnEntries const& getColumns() = 0;
    // The row's band top (heading included) in content pixels.
    virtual int getRowTop(unsigned int row) = 0;
    virtual unsigned int getRowHeightAt(unsigned int row) = 0;
    virtual unsigned int getRowKey(unsigned int row) = 0;

    // The filter bar above the header: showing it adds an empty row; hiding
    // it drops the rows and, when filters were in force, reloads without.
    virtual void setFilterBarVisible(bool show) = 0;
    virtual bool isFilterBarVisible() = 0;
    // The bar is shown and holds a filter in force.
    virtual bool isFiltering() = 0;
    // Presses "Filter" when the shown bar has pending edits.
    virtual void refreshFilterBar() = 0;
    // The "Filter" button: the rows' filters replace those in force, the
    // main source gets those on its own columns, and the table reloads.
    virtual void applyFilters() = 0;
    virtual IFilterBar* getFilterBar() = 0;
    // The user's changes in the window's settings record ("mode", "cols",
    // "filters"); flags + 1 are the flags of the filter rows' records.
    virtual void loadSettings(IMessage* message) = 0;
    virtual void saveSettings(IMessage* message, unsigned int flags) = 0;
};

// A new table (count 0); strictOrder keeps the main source's order.
IWindow* createTable(bool strictOrder);

inline Table* asTable(IWindow* window) {
    return window ? static_cast<Table*>(window->cast(Table::ID)) : nullptr;
}
