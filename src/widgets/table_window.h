// The table's concrete class, shared by its source files: the core (sources,
// columns, the row index, listening, status, selection operations), the
// painting and the input and scrolling code. Only those files include it;
// everybody else goes through Table and createTable.
#pragma once

#include "base/tree.h"
#include "uik/gdi.h"
#include "widgets/filter_bar.h"
#include "widgets/table.h"
#include "widgets/table_drop.h"
#include "widgets/table_find.h"
#include "widgets/table_placement.h"
#include "widgets/table_rows.h"
#include "widgets/table_selection.h"
#include "widgets/table_settings.h"

class ContainerEvent;
class Hyperlink;
class IScrollBar;
class IStatusText;
struct RowLook;
class TableWindow;

// The small button at the right end of the header band that opens the menu.
class TableMenuButton : public IWindow {
public:
    explicit TableMenuButton(TableWindow* table) : m_table(table), m_pressed(false) {}
    void realize(IWindow* parent) override { createLightweight(parent); }
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;

private:
    TableWindow* m_table;
    bool m_pressed;
};

// resizeLastX while no column is being resized (any x can be a real one
// while the mouse is captured).
int const NO_RESIZE = -2147483647 - 1;
// pressPoint while no button press is pending.
Point const NO_PRESS(NO_RESIZE, NO_RESIZE);
// Where a drag's insertion point sits below the pointer.
int const DRAG_POINT_DROP = 8;

struct TableKeyBinding {
    int tag;
    Reference<EventListener> listener;
};

class TableWindow : public Table,
                    public IFilterBarOwner,
                    public ITableSettingsHost,
                    private TableOrderHost {
public:
    explicit TableWindow(bool strictOrder);
    ~TableWindow() override;

    // IWindow.
    void realize(IWindow* parent) override;
    void destroyed() override;
    void sysColorsChanged() override;
    void showingWindow(bool shown) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override;
    bool onRButtonUp(int keys, Point const& pt) override;
    bool onMouseMove(int keys, Point const& pt) override;
    bool onMouseWheel(int keys, Point const& pt, int delta) override;
    CursorHandle getCursor(Point const& pt) override;
    void onFocus() override;
    void onFocusLost() override;
    bool onKeyDown(int key, int flags) override;
    bool onChar(char c, int flags) override;
    void* cast(unsigned int id) override;
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override;
    IWindow* getTooltipWindow(Point const& pt) override;
    void layout() override;
    Point computeSize(int width, int height) override;
    void dpiChanged() override;

    // Table.
    void setSource(IBase* owner) override;
    void addSource(IBase* owner) override;
    void setMenuHooks(ITableMenuHooks* hooks) override { m_menuHooks = hooks; }
    IMapModel* getSource() override;
    void setStatusText(IStatusText* status) override;
    void setFindEdit(IWindow* edit) override;
    void setSubPane(IWindow* pane) override;
    void setHierarchical(bool on) override;
    void setStrictOrder(bool on) override;
    void setIconColumnVisible(bool visible) override;
    void setShowCategories(bool on) override;
    bool isShowCategories() override { return m_showCategories; }
    void setDetailMode(bool on) override;
    bool isDetailMode() override { return m_detailMode; }
    void setCommentsAvailable(bool on) override;
    void setDetailModeAvailable(bool on) override { m_detailModeAvailable = on; }
    void setSortColumns(vector<unsigned int>& columns) override;
    void getSortColumns(vector<unsigned int>& columns) override;
    void setAcceptFunction(RowAcceptFunction function, void* context1, void* context2) override;
    void reload() override;
    void setFrozen(bool frozen) override;
    void addColumn(IColumn* column, string const& title, int width, string const& unit,
                   bool visible, IFilterFactory* filterFactory) override;
    void addHiddenColumn(string const& title, IFilterFactory* filterFactory) override;
    void setColumnVisible(int userColumn, bool visible) override;
    void setColumnVisible(string const& title, bool visible) override;
    void showKey(unsigned int key) override;
    void setFollowTail(bool on) override { m_followTail = on; }
    void setPreferredRows(unsigned int rows, bool force) override;
    void setColumnWidth(unsigned int entryIndex, int width) override;
    void setSingleSelection(bool on) override { m_sel.single = on; }
    void selectAll() override;
    bool hasSelection() override;
    unsigned int getSelectedKeys(vector<unsigned int>& keys) override;
    bool hasMarked() override;
    unsigned int getMarkedKeys(vector<unsigned int>& keys) override;
    unsigned int getKeptSelection(vector<unsigned int>& keys) override;
    unsigned int keyAt(Point const& p, bool lower) override;
    unsigned int getSelectionInOrder(vector<unsigned int>& keys) override;
    void getShownSelection(vector<unsigned int>& rows, vector<unsigned int>& comments) override;
    void setActivateListener(EventListener* listener, bool onClick) override;
    void removeActivateListener(EventListener* listener) override;
    void setMoveListener(EventListener* listener) override;
    void removeMoveListener(EventListener* listener) override;
    void addSelectionListener(EventListener* listener) override;
    void removeSelectionListener(EventListener* listener) override;
    void addShownListener(EventListener* listener) override;
    void addKeyBinding(unsigned int key, EventListener* listener, int tag) override;
    void setInlineComments(bool on) override;
    // Clipboard and drag and drop (table_clipboard_win.cpp).
    bool createDragImage(IDragContext* context, Point const& pt) override;
    void setCopyHooks(ICopyHooks* hooks) override;
    void setPasteHooks(IPasteHooks* hooks) override;
    void copy() override;
    void paste() override;
    unsigned int dragOver(int keys, IDataObject* data, Point const& p) override;
    bool drop(int keys, IDataObject* data, Point const& p) override;
    void dragLeave() override { leaveDrag(nullptr); }
    int getDropRow() override { return m_drop.dropRow; }
    int getDropIndex() override { return m_drop.dropIndex; }
    // The table's own default copy hooks and its drop target's paste hooks.
    bool copy(IBase*, IDataObject*) override { return true; }
    bool render(IDataObject*) override { return true; }
    void dataReleased() override {}
    unsigned int canPaste(IBase*, IDataObject* data, Point const& p) override {
        return dragOver(0, data, p);
    }
    bool paste(IBase*, IDataObject* data, Point const& p) override { return drop(0, data, p); }
    void dragLeave(IBase*, IDataObject* data) override { leaveDrag(data); }
    void find(string const& text, bool next) override;
    void clearFind() override;
    void showContextMenu(int row, Point const& at) override;
    bool scrollVertical(int kind, int pixels, int position) override;
    Rect sideScrolledPart(Rect const& area);
    bool scrollHorizontal(int kind, int pixels, int position) override;
    bool bringIntoView(unsigned int row) override;
    unsigned int getRowCount() override { return m_rows.size(); }
    int getCursorRow() override { return m_sel.cursorRow; }
    int getRowHeight() override { return m_rowHeight; }
    int getHeaderHeight() override { return m_headerHeight; }
    int getScrollPosition() override;
    int getPageHeight() override { return pageHeight(); }
    ColumnEntries const& getColumns() override { return m_columns; }
    int getRowTop(unsigned int row) override { return m_rows.topOf(row); }
    unsigned int getRowHeightAt(unsigned int row) override;
    unsigned int getRowKey(unsigned int row) override { return m_rows.keyAt(row); }
    void setFilterBarVisible(bool show) override;
    bool isFilterBarVisible() override;
    bool isFiltering() override;
    void refreshFilterBar() override;
    void applyFilters() override;
    IFilterBar* getFilterBar() override { return m_filterBar; }
    void loadSettings(IMessage* message) override;
    void saveSettings(IMessage* message, unsigned int flags) override;

    // IFilterBarOwner.
    IWindow* ownerWindow() override { return this; }

    // ITableSettingsHost.
    ColumnEntries const& settingsColumns() override { return m_columns; }
    void getSettingsSortKeys(vector<SettingsSortKey>& keys) override;
    void setSettingsSortKeys(vector<SettingsSortKey> const& keys) override;
    unsigned int getModeBits() override;
    void setModeBits(unsigned int bits) override;
    unsigned int filterRowCount() override;
    void appendFilterRow() override;
    void saveFilterRow(unsigned int row, IMessage* record) override;
    void loadFilterRow(unsigned int row, IMessage* record) override;
    void showLoadedFilters() override;

    // Shared by the table's source files.
    Rect rowArea();
    int pageHeight();
    int scrollX();
    vector<int> columnSpans(bool headerOnly);
    int rowAt(Point const& p);
    Rect rowRect(unsigned int row);
    int columnAt(Point const& p);
    int headerColumnAt(Point const& p);
    int resizeEdgeAt(Point const& p);
    int userColumnAt(Point const& p);
    int contentWidth();
    void updateScrollBars(bool relayout);
    void layoutChildren();
    void setCursorRow(int row, bool show);
    // After a key moved the cursor: the selection rule of the modifiers, the
    // cursor row in view, the listeners told.
    void selectionUpdate(bool shift, bool ctrl);
    void tellSelection();
    // After a reload: tells the selection listeners when the selected rows
    // or comment lines shown differ from before.
    void tellShownSelectionChange(vector<unsigned int> const& rowsBefore,
                                  vector<unsigned int> const& commentsBefore);
    // After the rows changed in number: the "#" width and the status line.
    void countChanged();
    // Comments show as lines of their own above their rows.
    bool showsCommentLines();
    // Some owner column has a filter factory: the filter bar has something
    // to offer, and the table's preferred width makes room for one row.
    bool hasFilterableColumn();
    void fitPositionColumn();
    void updateStatus();
    IObject* valueFor(unsigned int sourceIndex, IObject* row, unsigned int key);
    string commentOf(IObject* object);
    void errorLinesOf(IObject* object, vector<string>& lines);
    unsigned int measureRow(IObject* object, unsigned int key) override;
    void rowsChanged(bool countChanged) override;
    void selectionChanged() override { tellSelection(); }
    // Header clicks and the strict-order drag.
    void headerClicked(int column);
    void startStrictDrag(int row);
    void trackDrag(Point const& p);
    void endStrictDrag(Point const& p);
    void onDragScrollTimer(IBase* event);
    // The table takes the batches of a map's load in one reload after a
    // pause (see onSourceEvent); the pause left before the next may come.
    double secondsBeforeReload() const;
    void scheduleReload();
    void onReloadTimer(IBase* event);
    void cancelScheduledReload();
    // The table follows its tail and its last row is in view now.
    bool followingTail();
    // Takes a load batch that only appended objects without a reload; false
    // when a reload must take it. While more batches of the load follow,
    // the view catches up with the rows on a timer instead of per batch.
    bool appendLoadBatch(bool moreFollow);
    // Brings the view up to the rows that load batches appended: the band
    // from the first of them down repaints, the scroll range and the status
    // text follow.
    void showAppendedRows();
    void onAppendedRowsTimer(IBase* event);
    void cancelAppendedRowsTimer();
    // The indentation of a row's first owner column.
    int indentOf(unsigned int row);
    void measureAll();
    void recomputeHeadings();
    void putRowAtTop(int row);
    TableEvent* makeTableEvent(int row, Point const& p, unsigned int key, bool doubleClick);
    void activate(int row, Point const& p, bool doubleClick);
    // Whether the point lies on the row's own comment line.
    bool onCommentLine(int row, Point const& p);
    bool acceptRow(IObject* object, unsigned int key);
    bool acceptRow(IObject* object) override {
        return acceptRow(object, m_sources.empty() ? 0 : m_sources[0]->getID(object));
    }
    // Leaves the sources, the inline-comments event and the Find edit.
    void releaseHooks();
    void makeFilterBar();
    void onFilterButton(IBase* event);
    void readSourceHint();
    void startListening();
    void refreshSortSources();
    void stopListening();
    // Holds the shown rows' objects while not listening; drops them when
    // listening again (the events then keep the rows current).
    void updateDeafHold();
    void onSourceEvent(IBase* event);
    void applySourceEvent(ContainerEvent* change);
    // A selected row or marked comment line of the key is shown.
    bool showsSelected(unsigned int key);
    void onExtraSourceEvent(IBase* event);
    void onColumnChanged(IBase* event);
    void onInlineCommentsChanged(IBase* event);
    void onScrollV(IBase* event);
    void onScrollH(IBase* event);
    void onShowAll(IBase* event);
    void onFindEditChanged(IBase* event);
    void setColumnVisibleEx(int n, bool visible, bool defaultVisible);
    void makeFirstSortKey(ColumnEntry* entry);
    ColumnEntry* primarySortColumn();
    // Clipboard and drag and drop.
    void registerAsDropTarget();
    void unregisterAsDropTarget();
    // The OLE drag of the selection once the pointer leaves the drag
    // rectangle; false when no such drag applies to this move.
    bool dragRowsOut(int keys, Point const& p);
    bool autoScrollDrag(Point const& p);
    bool setDropMarks(int dropRow, int dropIndex);
    void invalidateDropMarks();
    Rect insertMarkRect(int index);
    void paintInsertMark(IDC* dc, int index);
    void leaveDrag(IDataObject* data);
    // Painting.
    void paintPass();
    void paintHeader(IDC* dc, Rect const& rect, unsigned int firstColumn);
    int paintRow(IDC* dc, Rect const& rect, unsigned int row, unsigned int firstColumn,
                 int firstColumnX, bool dragImage);
    int paintColumnRow(IDC* dc, Rect rect, unsigned int row, IObject* object,
                       unsigned int firstColumn, int firstColumnX, RowLook const& look,
                       Color background, IBrush* brush);
    int paintDetailRow(IDC* dc, Rect rect, unsigned int row, IObject* object, int firstColumnX,
                       RowLook const& look, Color background, IBrush* brush);
    void paintHeading(IDC* dc, Rect const& band, IObject* object, int firstColumnX, bool first);
    int paintTextLine(IDC* dc, Rect const& rect, string const& text, string const& highlight,
                      int firstColumnX, Color background, IBrush* brush);
    int paintRowLines(IDC* dc, Rect const& rect, IObject* object, int firstColumnX, Color textColor,
                      Color background, IBrush* brush, bool commentMarked);
    void paintHint(IDC* dc);
    void paintBorder(IDC* dc);
    void paintMenuButton(IDC* dc, Rect const& r, bool pressed);

    friend class TableMenuButton;

    Reference<EventListener> m_sourceListener;
    Reference<EventListener> m_extraSourceListener;
    Reference<EventListener> m_invalidateListener;
    Reference<EventListener> m_inlineCommentsListener;
    Reference<EventListener> m_findEditListener;
    RowSources m_sources;
    TableRowIndex m_rows;
    TableSelection m_sel;
    // Sorting, headings and single-row placement over m_rows.
    TableOrder m_order;
    Reference<EventListener> m_activateListener;
    bool m_activateOnClick;
    Reference<EventListener> m_moveListener;
    vector<Reference<EventListener>> m_selectionListeners;
    vector<Reference<EventListener>> m_shownListeners;
    ColumnEntries m_columns;
    bool& m_strictOrder;
    unsigned int m_preferredRows;
    bool m_forcePreferredRows;
    RowAcceptFunction m_acceptFunction;
    void* m_acceptContext1;
    void* m_acceptContext2;
    bool& m_showCategories;
    bool m_detailMode;
    bool m_inlineComments;
    bool m_commentsAvailable;
    bool m_detailModeAvailable;
    bool m_ownInlineComments;
    unsigned int m_detailPerLine;
    int m_detailTailColumn;
    int m_headerHeight;
    int m_rowHeight;
    int m_headerTop;
    int m_wheelRemainder;
    IScrollBar* m_hScroll;
    IScrollBar* m_vScroll;
    TableMenuButton* m_menuButton;
    Reference<IStatusText> m_statusText;
    bool m_followTail;
    Point m_pressPoint;
    Hyperlink* m_showAllLink;
    int m_hotResizeColumn;
    int m_resizeLastX;
    int m_pressedHeaderColumn;
    TableSortKeys& m_sortKeys;
    // The internal strict-order drag: the dragged row (-1: none), its
    // pointer and the 200 ms scroll timer (-1: none); the insertion index
    // is m_order.insertIndex.
    int m_dragRow;
    Point m_dragPoint;
    int m_dragScrollTimer;
    Reference<ITableMenuHooks> m_menuHooks;
    bool m_listening;
    bool m_frozen;
    // While the table does not listen (frozen or hidden) its sources may
    // free objects it still shows, finds or describes: it holds them then.
    vector<Reference<IObject>> m_deafHold;
    Reference<IWindow> m_findEdit;
    TableFind m_find;
    Reference<IWindow> m_subPane;
    map<unsigned int, TableKeyBinding> m_keyBindings;
    // Whether the event source was added to the inline-comments event.
    bool m_inlineCommentsHooked;
    // The digits the "#" column was last fitted to (0: not yet).
    unsigned int m_positionDigits;
    // The waiting reload's timer (-1: none), and the last reload's cost and
    // end, in seconds.
    int m_reloadTimer;
    double m_reloadCost;
    double m_reloadEnded;
    // The first row that load batches appended since the view last showed
    // them (-1: none), and the timer that will show them (-1: none).
    int m_appendedFrom;
    int m_appendedRowsTimer;
    TableDrop m_drop;
    Reference<IFilterBar> m_filterBar;
    // The conditions in force, from the last "Filter".
    vector<FilterPair> m_filters;
};

// Shared drawing resources of all tables.
struct TableResources {
    CursorHandle arrowCursor;
    CursorHandle resizeCursor;
    Reference<IIcon> dragCursor;
    Reference<IIcon> sortArrows[4]; // primary up/down, secondary up/down
    Reference<IIcon> menuIcon;
    Reference<IBrush> focusBrush;
    Reference<IFont> headingFont;
};
TableResources& tableResources();
void loadTableResources();
