// The table's core: construction with the built-in columns and children,
// sources and listening, the visible-row index (accepting, reloading and
// measuring rows, change events), categories, inline comments, the status
// line, the selection operations and the owner's listeners.
#include <windows.h>

#include "widgets/table_window.h"

#include "base/stream.h"
#include "data/change_events.h"
#include "data/object_map.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/notifier.h"
#include "uik/timer.h"
#include "widgets/hyperlink.h"
#include "widgets/inline_comments.h"
#include "widgets/scroll_bar.h"
#include "widgets/status_bar.h"
#include "widgets/table_geometry.h"
#include "widgets/table_status.h"
#include "widgets/text_edit.h"

namespace {

// The built-in Comment column's width as made, in the same unscaled units as the other built-in
// widths; dpiScale turns such a width into widthPx.
unsigned int const COMMENT_WIDTH = 100;
// The "#" column's width as made (96 DPI): two digits; it widens with the
// digits of the row count.
int const POSITION_WIDTH = 24;
// A comment line runs across its row whatever the columns: a table of
// narrow columns still opens with room for a comment of some 40 characters.
float const COMMENT_LINE_EMS = 20.0f;
// The part of a column's width that its cells keep as margins, in pixels.
int const CELL_MARGINS = 5;
// While a load's batches come, a reload comes no sooner than RELOAD_SPACING
// times the last one's cost after it: the reloads of a large load then cost
// a ninth of it at most, whatever the size of its batches.
double const RELOAD_SPACING = 8.0;
// How often the view catches up with a running load's rows: a large load
// brings hundreds of batches a second, and nobody reads the count or the
// scroll bar that fast (each update is a repaint of both).
unsigned int const APPENDED_ROWS_MS = 100;

// Seconds from a fixed but arbitrary start: the performance counter divided by its ticks per
// second. Only differences of two readings are used, for a reload's cost and the time since it
// ended.
double secondsNow() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

// Order counts: the same keys in another order compare unequal, and tellShownSelectionChange then
// tells the selection listeners.
bool sameKeys(vector<unsigned int> const& a, vector<unsigned int> const& b) {
    if (a.size() != b.size())
        return false;
    for (unsigned int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

// The header and row heights start from the font size in ems (1.3 and 1.15) and are computed again
// in dpiChanged. m_inlineComments starts from the process-wide setting, and m_sel and m_order are
// built over this table's rows, sources and selection.
TableWindow::TableWindow(bool strictOrder)
    : m_sel(m_rows), m_order(m_rows, m_sources, m_sel, *this), m_activateOnClick(false),
      m_strictOrder(m_order.strictOrder), m_preferredRows(15), m_forcePreferredRows(false),
      m_acceptFunction(nullptr), m_acceptContext1(nullptr), m_acceptContext2(nullptr),
      m_showCategories(m_order.showCategories), m_detailMode(false),
      m_inlineComments(::inlineComments()), m_commentsAvailable(false), m_detailModeAvailable(true),
      m_ownInlineComments(false), m_detailPerLine(0), m_detailTailColumn(-1),
      m_headerHeight(emsToPixels(1.3f)), m_rowHeight(emsToPixels(1.15f)), m_headerTop(0),
      m_wheelRemainder(0), m_hScroll(nullptr), m_vScroll(nullptr), m_menuButton(nullptr),
      m_followTail(false), m_pressPoint(NO_PRESS), m_showAllLink(nullptr), m_hotResizeColumn(-1),
      m_resizeLastX(NO_RESIZE), m_pressedHeaderColumn(-1), m_sortKeys(m_order.sortKeys),
      m_dragRow(-1), m_dragScrollTimer(-1), m_listening(false), m_frozen(false),
      m_inlineCommentsHooked(false), m_positionDigits(0) {
    // m_order keeps its own copy of the row height; dpiChanged copies it again so the two stay
    // equal.
    m_order.strictOrder = strictOrder;
    m_order.rowHeight = m_rowHeight;
    setTabStop(true);
    // A timer id of -1 means none is pending. With no reload yet, cost 0 and end 0 make
    // secondsBeforeReload() equal to minus the counter's time, which is negative, so a load's
    // first batch is never postponed.
    m_reloadTimer = -1;
    m_reloadCost = 0;
    m_reloadEnded = 0;
    m_appendedFrom = -1;
    m_appendedRowsTimer = -1;
    loadTableResources();
    // Each listener is made once and kept, so stopListening and releaseHooks can remove the same
    // object they added.
    m_sourceListener = createMemberListener(this, &TableWindow::onSourceEvent);
    m_extraSourceListener = createMemberListener(this, &TableWindow::onExtraSourceEvent);
    m_invalidateListener = createMemberListener(this, &TableWindow::onColumnChanged);
    m_inlineCommentsListener = createMemberListener(this, &TableWindow::onInlineCommentsChanged);
    m_findEditListener = createMemberListener(this, &TableWindow::onFindEditChanged);

    // The built-in entries in their fixed order: 0 the position "#", 1 the flags, 2 and 3 without
    // a column object, and the comment last. addColumn inserts owner columns before the last
    // entry, so the comment entry stays m_columns.back().
    struct BuiltIn {
        IColumn* column;
        char const* title;
        int width;
    } const builtIns[] = {
        {createPositionColumn(&m_sources), "#", POSITION_WIDTH},
        {createFlagsColumn(&m_sources), "", 24},
        {nullptr, "_name", 0},
        {nullptr, "_value", 120},
        {createCommentColumn(&m_sources, &m_inlineComments), "Comment", (int)COMMENT_WIDTH},
    };
    for (BuiltIn const& b : builtIns) {
        Reference<ColumnEntry> entry(
            new ColumnEntry(0, b.column, b.title, b.width, string(), true, nullptr));
        m_columns.push_back(entry);
    }
    // The position column shows only in strict order (setStrictOrder) and the comment column only
    // with inline comments (setInlineComments); the flags column shows until setIconColumnVisible
    // hides it.
    m_columns[0]->visible = false;
    m_columns[2]->visible = false;
    m_columns[3]->visible = false;
    m_columns.back()->visible = false;

    m_vScroll = createScrollBar(true);
    m_vScroll->addListener(
        Reference<EventListener>(createMemberListener(this, &TableWindow::onScrollV)));
    add(m_vScroll);
    m_hScroll = createScrollBar(false);
    m_hScroll->addListener(
        Reference<EventListener>(createMemberListener(this, &TableWindow::onScrollH)));
    add(m_hScroll);
    m_menuButton = new TableMenuButton(this);
    add(m_menuButton);
    // The link asks the main source to reload (onShowAll); it starts hidden.
    m_showAllLink = new Hyperlink("Or click here to see them all.");
    m_showAllLink->setListener(
        Reference<EventListener>(createMemberListener(this, &TableWindow::onShowAll)));
    m_showAllLink->setVisible(false);
    add(m_showAllLink);

    // The hook is taken only when the process-wide event exists, and the flag lets releaseHooks
    // remove only what was added.
    if (Notifier* event = getInlineCommentsEvent()) {
        event->add(m_inlineCommentsListener);
        m_inlineCommentsHooked = true;
    }
    // computeSize reads m_filterBar without a check, so the bar is made here together with the
    // table.
    makeFilterBar();
}

TableWindow::~TableWindow() {
    // A table that was never realised is never told destroyed(): the
    // process-wide event and the sources must not keep calling it.
    releaseHooks();
}

// Each step clears its own flag or member, so a second call does nothing. The destructor after
// destroyed() then finds nothing left to release.
void TableWindow::releaseHooks() {
    stopListening();
    if (m_inlineCommentsHooked) {
        if (Notifier* event = getInlineCommentsEvent())
            event->remove(m_inlineCommentsListener);
        m_inlineCommentsHooked = false;
    }
    // The edit's partner is cleared with its listener, so the edit no longer passes keys to this
    // table.
    if (m_findEdit) {
        if (ITextEdit* edit = static_cast<ITextEdit*>(m_findEdit->cast(ITextEdit::ID))) {
            edit->removeChangeListener(m_findEditListener);
            edit->setPartner(nullptr);
        }
        m_findEdit = nullptr;
    }
}

// Both Table::ID and IWindow::ID give the window view; any other id gives null.
void* TableWindow::cast(unsigned int id) {
    if (id == Table::ID || id == IWindow::ID)
        return static_cast<IWindow*>(this);
    return nullptr;
}

void TableWindow::realize(IWindow* parent) {
    createCanvas(parent, (int)(WS_CHILD | WS_CLIPCHILDREN), 0, true, nullptr);
    // A table without a move listener or paste hooks takes no drops; setMoveListener registers
    // later when it is realized by then.
    if (m_moveListener || m_drop.pasteHooks)
        registerAsDropTarget();
}

void TableWindow::destroyed() {
    // Hooks go before the sources are cleared: stopListening walks m_sources to remove its
    // listeners, and with the list emptied first they would stay on the sources.
    unregisterAsDropTarget();
    releaseHooks();
    m_filters.clear();
    m_sources.clear();
    m_sortKeys.clear();
    m_columns.clear();
    // Clearing the hold lets go of the row objects kept while the table was deaf.
    m_deafHold.clear();
    IWindow::destroyed();
}

void TableWindow::sysColorsChanged() {
    loadTableResources();
    IWindow::sysColorsChanged();
}

void TableWindow::showingWindow(bool shown) {
    IWindow::showingWindow(shown);
    // While hidden the table hears nothing; when shown again it reloads, since any events in
    // between were missed.
    if (!shown)
        stopListening();
    else if (!m_frozen) {
        startListening();
        reload();
        if (m_followTail && !m_rows.empty())
            bringIntoView(m_rows.size() - 1);
    }
    // The listeners are called from a copy, so a listener that adds or removes listeners does not
    // upset the loop.
    vector<Reference<EventListener>> told(m_shownListeners);
    for (Reference<EventListener> const& listener : told)
        listener->onEvent(nullptr);
}

// --- sources and listening ---------------------------------------------------

IMapModel* TableWindow::getSource() {
    return m_sources.empty() ? nullptr : m_sources[0].get();
}

// The sort codes are read before the sources are cleared, because a key points at its sources
// while a code names only a column. With a null owner, or one that is no map model, the table is
// left without a source and reloads empty.
void TableWindow::setSource(IBase* owner) {
    vector<unsigned int> sortColumns;
    bool hadSources = !m_sources.empty();
    if (hadSources)
        getSortColumns(sortColumns);
    bool wasListening = m_listening;
    stopListening();
    m_sources.clear();
    IMapModel* model = owner ? static_cast<IMapModel*>(owner->cast(MAP_MODEL_ID)) : nullptr;
    if (model)
        m_sources.push_back(Reference<IMapModel>(model));
    if (hadSources)
        setSortColumns(sortColumns);
    refreshSortSources();
    // Listening continues only if it ran before: the old sources lost their listeners in
    // stopListening, the new ones get them here.
    if (wasListening)
        startListening();
    reload();
}

// A null owner adds the main source once more, as a joined source. Columns added after this read
// the new source, since addColumn takes the last source's index.
void TableWindow::addSource(IBase* owner) {
    IMapModel* model = nullptr;
    if (owner)
        model = static_cast<IMapModel*>(owner->cast(MAP_MODEL_ID));
    else if (!m_sources.empty())
        model = m_sources[0];
    if (!model)
        return;
    m_sources.push_back(Reference<IMapModel>(model));
    refreshSortSources();
    // Same rule as startListening: a joined source that is the main source itself gets no second
    // listener, so its events arrive once.
    if (m_listening && model != m_sources[0].get())
        model->addListener(m_extraSourceListener);
}

void TableWindow::refreshSortSources() {
    // Keys kept through a change of sources (strict order keeps them all)
    // compare over the current ones.
    for (TableSortKey& key : m_sortKeys) {
        // Only the sources are taken from the fresh key; the column and its direction stay.
        TableSortKey fresh = makeSortKey(key.entry, m_sources);
        key.mainSource = fresh.mainSource;
        key.columnSource = fresh.columnSource;
    }
}

// The main source reports through onSourceEvent and each other distinct source through
// onExtraSourceEvent. Column notifiers are hooked only where an entry fetched one already.
void TableWindow::startListening() {
    if (m_listening)
        return;
    m_listening = true;
    for (unsigned int i = 0; i < m_sources.size(); ++i) {
        if (i == 0)
            m_sources[0]->addListener(m_sourceListener);
        else if (m_sources[i].get() != m_sources[0].get())
            m_sources[i]->addListener(m_extraSourceListener);
    }
    for (Reference<ColumnEntry> const& entry : m_columns)
        if (entry->notifierFetched && entry->notifier)
            entry->notifier->add(m_invalidateListener);
}

void TableWindow::stopListening() {
    // Frozen or left, the rows stop changing.
    cancelScheduledReload();
    cancelAppendedRowsTimer();
    if (!m_listening)
        return;
    for (unsigned int i = 0; i < m_sources.size(); ++i) {
        if (i == 0)
            m_sources[0]->removeListener(m_sourceListener);
        else if (m_sources[i].get() != m_sources[0].get())
            m_sources[i]->removeListener(m_extraSourceListener);
    }
    for (Reference<ColumnEntry> const& entry : m_columns)
        if (entry->notifierFetched && entry->notifier)
            entry->notifier->remove(m_invalidateListener);
    m_listening = false;
    // Now deaf, the table takes its hold on the shown rows' objects.
    updateDeafHold();
}

// While deaf the table keeps a reference to each shown row's object, since removals go unheard;
// listening, the hold is emptied.
void TableWindow::updateDeafHold() {
    vector<Reference<IObject>> held;
    if (!m_listening) {
        held.reserve(m_rows.size());
        m_rows.forEach([&held](RowEntry const& entry, unsigned int) {
            held.push_back(Reference<IObject>(entry.object));
        });
    }
    // The previous hold goes only now: a row shown before and after stays.
    m_deafHold.swap(held);
}

// Freezing keeps the rows as they are by stopping listening. Unfreezing while hidden changes
// nothing more, as showingWindow starts listening once the table is shown and not frozen.
void TableWindow::setFrozen(bool frozen) {
    if (frozen == m_frozen)
        return;
    m_frozen = frozen;
    if (frozen || !isShown()) {
        // Frozen, the rows a load appended so far stay in view.
        if (frozen)
            showAppendedRows();
        stopListening();
        return;
    }
    // Unfrozen and shown: events were missed, so the table reloads and scrolls to its last row.
    startListening();
    reload();
    if (!m_rows.empty())
        bringIntoView(m_rows.size() - 1);
}

void TableWindow::onSourceEvent(IBase* event) {
    ContainerEvent* change = asContainerEvent(event);
    unsigned int key = change->getArg();
    // Whether a selected or marked row for the key is shown, before and after the change, decides
    // whether the selection listeners hear of it.
    bool shownBefore = showsSelected(key);
    applySourceEvent(change);
    // The change may have shown or hidden a row the selection still holds;
    // a key the selection let go of was told already.
    if (showsSelected(key) != shownBefore &&
        (m_sel.keys().contains(key) || m_sel.marked().contains(key)))
        tellSelection();
}

// True only for a key the selection holds, as selected or marked, whose row is shown now.
bool TableWindow::showsSelected(unsigned int key) {
    return (m_sel.keys().contains(key) || m_sel.marked().contains(key)) &&
           m_rows.rowOfKey(key) >= 0;
}

void TableWindow::applySourceEvent(ContainerEvent* change) {
    // Before an event is handled, the source's hint is read again.
    readSourceHint();
    unsigned int key = change->getArg();
    unsigned int kind = change->getKind();
    // A map's load reports each batch as everything changed, flagged while
    // batches of the same load follow; such batches add objects and change
    // them in place, never free one. The table takes them in one reload
    // after a pause that grows with its cost (a large load would otherwise
    // re-read every row for every batch), and with them the additions and
    // changes that come meanwhile; removals leave the rows at once, and
    // anything else reloads at once. A batch that only appended objects
    // after the rest needs no reload when nothing waits for one.
    if (kind == CONTAINER_ALL_CHANGED && m_reloadTimer < 0 && appendLoadBatch(change->getFlag()))
        return;
    // A flagged batch waits when a reload is pending or the last one was too recent. Example: a
    // reload that cost 0.05 s and ended 0.1 s ago gives 8 × 0.05 − 0.1 = 0.3 s, so the reload
    // comes after 300 ms.
    if (kind == CONTAINER_ALL_CHANGED && change->getFlag() &&
        (m_reloadTimer >= 0 || secondsBeforeReload() > 0)) {
        scheduleReload();
        return;
    }
    // While a reload waits, additions, changes and moves are left to it.
    if (m_reloadTimer >= 0) {
        // A removed object leaves the rows at once: it may be freed.
        if (kind == CONTAINER_REMOVED)
            m_order.removeKey(key);
        else if (kind != CONTAINER_ADDED && kind != CONTAINER_CHANGED && kind != CONTAINER_MOVED)
            reload();
        return;
    }
    // Without a pending reload each change is placed one key at a time; a full change or an error
    // reloads everything.
    switch (kind) {
    case CONTAINER_ADDED:
    case CONTAINER_CHANGED:
        m_order.placeKey(key);
        break;
    case CONTAINER_REMOVED:
        m_order.removeKey(key);
        break;
    case CONTAINER_MOVED:
        m_order.moveKey(key);
        break;
    case CONTAINER_ALL_CHANGED:
    case CONTAINER_ERROR:
        reload();
        break;
    default:
        break;
    }
    // The count or the position digits may have changed.
    countChanged();
}

void TableWindow::onExtraSourceEvent(IBase* event) {
    ContainerEvent* change = asContainerEvent(event);
    unsigned int kind = change->getKind();
    // Everything of a joined source changed: filters on its columns may say
    // otherwise of any row now.
    if ((kind == CONTAINER_ALL_CHANGED || kind == CONTAINER_ERROR) && !m_filters.empty()) {
        reload();
        return;
    }
    // Other changes of a joined source go to the order to handle, and the rows are repainted.
    m_order.joinedChanged(kind, change->getArg());
    invalidate(false);
}

// Nothing to paint before the window exists; the scroll bars change only when the count does.
void TableWindow::rowsChanged(bool countChanged) {
    if (!isRealized())
        return;
    invalidate(false);
    if (countChanged)
        updateScrollBars(true);
}

void TableWindow::onColumnChanged(IBase*) {
    invalidate(false);
}

// A table whose owner set its own mode ignores the process-wide one. setInlineComments still does
// nothing unless comments are available.
void TableWindow::onInlineCommentsChanged(IBase*) {
    if (!m_ownInlineComments)
        setInlineComments(::inlineComments());
}

// The main source's reload comes back as source events, and these update the rows.
void TableWindow::onShowAll(IBase*) {
    if (IMapModel* source = getSource())
        source->reload();
}

// --- the row index ------------------------------------------------------------

bool TableWindow::acceptRow(IObject* object, unsigned int key) {
    // The owner's accept function decides first; then each filter must accept the value from its
    // source.
    if (m_acceptFunction && !m_acceptFunction(object, m_acceptContext1, m_acceptContext2))
        return false;
    for (FilterPair const& pair : m_filters) {
        // A row that a filter's joined source lacks gives a null value and is rejected.
        IObject* value = valueFor(pair.sourceIndex, object, key);
        // Filters read their fields at offsets from the object's start.
        if (!value || !pair.filter->matches(static_cast<void const*>(value)))
            return false;
    }
    return true;
}

void TableWindow::setAcceptFunction(RowAcceptFunction function, void* context1, void* context2) {
    m_acceptFunction = function;
    m_acceptContext1 = context1;
    m_acceptContext2 = context2;
}

// Source 0 is the row itself; a joined source looks the key up, and an index past the sources, or
// a null source, gives null.
IObject* TableWindow::valueFor(unsigned int sourceIndex, IObject* row, unsigned int key) {
    if (sourceIndex == 0)
        return row;
    if (sourceIndex >= m_sources.size() || !m_sources[sourceIndex])
        return nullptr;
    return m_sources[sourceIndex]->find(key);
}

string TableWindow::commentOf(IObject* object) {
    IMapModel* source = getSource();
    return source && object ? source->getFieldText(object) : string();
}

void TableWindow::errorLinesOf(IObject* object, vector<string>& lines) {
    IMapModel* source = getSource();
    if (source && object)
        source->getFieldItems(object, lines);
}

// Without a source or an object, a row is one line high.
unsigned int TableWindow::measureRow(IObject* object, unsigned int key) {
    IMapModel* source = getSource();
    if (!source || !object)
        return (unsigned int)m_rowHeight;
    // A comment line of its own appears only when comments are not inline and the object's comment
    // text is not empty.
    bool ownCommentLine = !m_inlineComments && !source->getFieldText(object).empty();
    vector<string> lines;
    source->getFieldItems(object, lines);
    unsigned int fields = 0;
    if (m_detailMode) {
        IObject* value = nullptr;
        // The value is fetched again only when the source index changes from the previous
        // column's. Columns on sources 0, 0, 1 fetch twice, and the start value makes the first
        // column always fetch.
        unsigned int lastSource = 0xFFFFFFFFu;
        for (unsigned int i = FIRST_OWNER_ENTRY; i < m_columns.size(); ++i) {
            ColumnEntry* entry = m_columns[i];
            if (!entry->column)
                continue;
            if (entry->sourceIndex != lastSource) {
                lastSource = entry->sourceIndex;
                value = valueFor(lastSource, object, key);
            }
            // A column counts as a detail field only when its value exists and the column reports
            // a value for it.
            if (value && entry->column->hasValue(value))
                ++fields;
        }
    }
    return tablegeom::rowHeightFor(m_rowHeight, ownCommentLine, lines.size(), m_detailMode, fields,
                                   m_detailPerLine);
}

// Every row is measured again, heights only; the order stays.
void TableWindow::measureAll() {
    for (unsigned int i = 0; i < m_rows.size(); ++i)
        m_rows.setHeight(i, measureRow(m_rows.at(i).object, m_rows.keyAt(i)));
}

// Positive means too soon: the wait left until eight times the last reload's cost has passed since
// it ended. Example: a cost of 0.02 s that ended 0.1 s ago leaves 0.16 − 0.1 = 0.06 s.
double TableWindow::secondsBeforeReload() const {
    return RELOAD_SPACING * m_reloadCost - (secondsNow() - m_reloadEnded);
}

// One pending reload at most. A wait of 0.06 s becomes a 60 ms timer, and a negative wait a 0 ms
// timer.
void TableWindow::scheduleReload() {
    if (m_reloadTimer >= 0)
        return;
    double wait = secondsBeforeReload();
    Reference<EventListener> listener(createMemberListener(this, &TableWindow::onReloadTimer));
    m_reloadTimer =
        (int)addTimer(wait > 0 ? (unsigned int)(wait * 1000) : 0, listener, this, false);
}

void TableWindow::onReloadTimer(IBase*) {
    // The id is cleared first, so reload's cancelScheduledReload finds nothing to remove.
    m_reloadTimer = -1;
    reload();
}

void TableWindow::cancelScheduledReload() {
    if (m_reloadTimer >= 0)
        removeTimerByID((unsigned int)m_reloadTimer);
    m_reloadTimer = -1;
}

// The table follows its tail and its last row is in view now.
bool TableWindow::followingTail() {
    if (!m_followTail || m_rows.empty() || !isRealized())
        return false;
    // An empty rectangle for the last row means it is out of view.
    Rect last = rowRect(m_rows.size() - 1);
    return !(last.left == last.right && last.top == last.bottom);
}

// False when the source names no first appended object or the order cannot append from it;
// applySourceEvent then schedules a reload or reloads.
bool TableWindow::appendLoadBatch(bool moreFollow) {
    IMapModel* source = getSource();
    unsigned int first = source ? source->appendedFrom() : NO_OBJECT_ID;
    if (first == NO_OBJECT_ID)
        return false;
    bool follow = followingTail();
    unsigned int before = m_rows.size();
    if (!m_order.appendFrom(first))
        return false;
    // m_appendedFrom keeps the first new row of all batches not shown yet. Example: at 100 rows a
    // batch adds 50, setting it to 100; the next batch at 150 leaves it at 100.
    if (m_rows.size() != before && (m_appendedFrom < 0 || (unsigned int)m_appendedFrom > before))
        m_appendedFrom = (int)before;
    // A load's first rows and its last batch show at once, and a table
    // that follows its tail scrolls with every batch.
    if (!moreFollow || follow || before == 0 || !isRealized()) {
        showAppendedRows();
        if (follow && m_rows.size() != before)
            bringIntoView(m_rows.size() - 1);
        return true;
    }
    // Batches that come meanwhile share the pending timer, so the view catches up at most every
    // 100 ms.
    if (m_appendedRowsTimer < 0) {
        Reference<EventListener> listener(
            createMemberListener(this, &TableWindow::onAppendedRowsTimer));
        m_appendedRowsTimer = (int)addTimer(APPENDED_ROWS_MS, listener, this, false);
    }
    return true;
}

void TableWindow::showAppendedRows() {
    cancelAppendedRowsTimer();
    if (m_appendedFrom >= 0 && isRealized()) {
        // The rows so far stay where they are: only the band from the first
        // new row down may show anything new, which during a large load is
        // mostly below the view.
        unsigned int from = (unsigned int)m_appendedFrom;
        if (from > m_rows.size())
            from = m_rows.size();
        Rect area = rowArea();
        // A row's window y is the header's top plus its height, plus the row's top in the content,
        // minus the scroll position. The result is clipped to the row area.
        int top = m_headerTop + m_headerHeight + m_rows.topOf(from) - getScrollPosition();
        if (top < area.top)
            top = area.top;
        if (top < area.bottom)
            invalidate(Rect(area.left, top, area.right, area.bottom), false);
        updateScrollBars(true);
    }
    // The mark is reset even when unrealized, as no band is left to paint.
    m_appendedFrom = -1;
    countChanged();
}

void TableWindow::onAppendedRowsTimer(IBase*) {
    m_appendedRowsTimer = -1;
    showAppendedRows();
}

void TableWindow::cancelAppendedRowsTimer() {
    if (m_appendedRowsTimer >= 0)
        removeTimerByID((unsigned int)m_appendedRowsTimer);
    m_appendedRowsTimer = -1;
}

void TableWindow::reload() {
    // No postponed reload or pending appended-row update survives, since this reload covers both.
    cancelScheduledReload();
    // The reload shows every row.
    cancelAppendedRowsTimer();
    m_appendedFrom = -1;
    double started = secondsNow();
    // Whether the tail is followed and which keys show as selected are read before the order
    // reloads, since both depend on the old rows.
    bool follow = followingTail();
    vector<unsigned int> rowsBefore, commentsBefore;
    getShownSelection(rowsBefore, commentsBefore);
    m_order.reload();
    m_sel.clampPositions();
    // The insertion mark may not point past the new count: from 1000 rows to 900, a mark at 950
    // becomes 900.
    if (m_order.insertIndex > (int)m_rows.size())
        m_order.insertIndex = (int)m_rows.size();
    if (isRealized()) {
        invalidate(false);
        // The heights may change with the same count (categories, comments).
        updateScrollBars(true);
        if (follow && !m_rows.empty())
            bringIntoView(m_rows.size() - 1);
    }
    countChanged();
    // Listeners hear of the selection only when the shown selected or marked keys differ from
    // before.
    tellShownSelectionChange(rowsBefore, commentsBefore);
    updateDeafHold();
    // The cost counts the whole reload, repaint requests included, and spaces the next postponed
    // reload.
    m_reloadEnded = secondsNow();
    m_reloadCost = m_reloadEnded - started;
}

// A row past the end has height 0.
unsigned int TableWindow::getRowHeightAt(unsigned int row) {
    return row < m_rows.size() ? m_rows.at(row).height : 0;
}

// --- columns, sort keys and categories ------------------------------------

void TableWindow::addColumn(IColumn* column, string const& title, int width, string const& unit,
                            bool visible, IFilterFactory* filterFactory) {
    unsigned int source = m_sources.empty() ? 0 : m_sources.size() - 1;
    Reference<ColumnEntry> entry(
        new ColumnEntry(source, column, title, width, unit, visible, filterFactory));
    m_columns.insert(m_columns.end() - 1, entry);
    // With the five built-in entries, the first owner column makes six. So the first owner column
    // with a column object becomes the primary key while no key exists yet.
    if (m_columns.size() >= 6 && m_sortKeys.empty() && column)
        makeFirstSortKey(entry);
}

// A hidden column has no column object and no width and is not shown; its filter factory still
// makes hasFilterableColumn true.
void TableWindow::addHiddenColumn(string const& title, IFilterFactory* filterFactory) {
    unsigned int source = m_sources.empty() ? 0 : m_sources.size() - 1;
    Reference<ColumnEntry> entry(
        new ColumnEntry(source, nullptr, title, 0, string(), false, filterFactory));
    m_columns.insert(m_columns.end() - 1, entry);
}

void TableWindow::makeFirstSortKey(ColumnEntry* entry) {
    m_sortKeys.push_back(makeSortKey(entry, m_sources));
}

ColumnEntry* TableWindow::primarySortColumn() {
    return m_sortKeys.empty() ? nullptr : m_sortKeys[0].entry.get();
}

void TableWindow::getSortColumns(vector<unsigned int>& columns) {
    sortCodesOf(m_sortKeys, m_columns, columns);
}

// In strict order the saved codes are ignored and the keys stay as they are.
void TableWindow::setSortColumns(vector<unsigned int>& columns) {
    if (!m_strictOrder)
        sortKeysFromCodes(columns, m_columns, m_sources, m_sortKeys);
}

void TableWindow::recomputeHeadings() {
    m_order.recomputeHeadings();
    updateScrollBars(false);
}

// The target is clamped so the last page stays full. Example: content 1000 high, a page of 300 and
// a row at 900 scroll to 700.
void TableWindow::putRowAtTop(int row) {
    if (row < 0 || !isRealized())
        return;
    int target = m_rows.topOf((unsigned int)row);
    int last = m_rows.totalHeight() - pageHeight();
    if (target > last)
        target = last;
    if (target < 0)
        target = 0;
    scrollVertical(-1, target - getScrollPosition(), 0);
}

void TableWindow::setShowCategories(bool on) {
    if (on == m_showCategories)
        return;
    // The row at the top is remembered and put back at the top once the headings change the
    // heights.
    int top = m_rows.rowAt(getScrollPosition(), nullptr);
    m_showCategories = on;
    // Turning categories on sorts again outside strict order.
    if (on && !m_strictOrder) {
        m_order.needSort = true;
        m_order.applySort();
    }
    m_order.recomputeHeadings();
    updateScrollBars(true);
    invalidate(false);
    putRowAtTop(top);
}

void TableWindow::setHierarchical(bool on) {
    m_order.hierarchy.enabled = on;
}

// Only the position column and the layout change here; the rows are not reloaded.
void TableWindow::setStrictOrder(bool on) {
    m_strictOrder = on;
    m_columns[0]->visible = on;
    updateScrollBars(true);
    invalidate(false);
}

void TableWindow::setIconColumnVisible(bool visible) {
    m_columns[1]->visible = visible;
    updateScrollBars(true);
    invalidate(false);
}

void TableWindow::setColumnWidth(unsigned int entryIndex, int width) {
    if (entryIndex >= m_columns.size())
        return;
    ColumnEntry* entry = m_columns[entryIndex];
    // The default width is set too, so fitPositionColumn still treats the position column as made,
    // not dragged.
    entry->width = entry->defaultWidth = width;
    entry->widthPx = dpiScale(width);
    updateScrollBars(true);
    invalidate(false);
}

void TableWindow::setColumnVisible(int userColumn, bool visible) {
    setColumnVisibleEx(userColumn, visible, visible);
}

void TableWindow::setColumnVisible(string const& title, bool visible) {
    int found = -1;
    // The comment entry and entries without a column object are not matched; a title not found
    // passes -1.
    for (unsigned int i = FIRST_OWNER_ENTRY; i + 1 < m_columns.size(); ++i) {
        if (m_columns[i]->column && m_columns[i]->title == title) {
            found = (int)(i - FIRST_OWNER_ENTRY);
            break;
        }
    }
    setColumnVisible(found, visible);
}

void TableWindow::setColumnVisibleEx(int n, bool visible, bool defaultVisible) {
    // n counts from the first owner entry; -1 reaches the built-in entry just before it, and the
    // comment entry at the end is out of reach.
    if (n < -1 || n + (int)FIRST_OWNER_ENTRY >= (int)m_columns.size() - 1)
        return;
    ColumnEntry* entry = m_columns[(unsigned int)(n + (int)FIRST_OWNER_ENTRY)];
    entry->visible = visible;
    entry->defaultVisible = defaultVisible;
    // A hidden column can no longer be the one under the resize pointer.
    if (!visible && m_hotResizeColumn == n + (int)FIRST_OWNER_ENTRY)
        m_hotResizeColumn = -1;
    invalidate(false);
    updateScrollBars(true);
}

void TableWindow::setPreferredRows(unsigned int rows, bool force) {
    m_preferredRows = rows;
    m_forcePreferredRows = force;
}

// --- inline comments ----------------------------------------------------------

void TableWindow::setInlineComments(bool on) {
    // Nothing changes unless comments are available; the table reloads because comment lines
    // change row heights, and the top row is kept.
    if (!m_commentsAvailable || on == m_inlineComments)
        return;
    int top = isRealized() ? m_rows.rowAt(getScrollPosition(), nullptr) : -1;
    m_inlineComments = on;
    m_columns.back()->visible = on;
    reload();
    updateScrollBars(true);
    putRowAtTop(top);
}

void TableWindow::setCommentsAvailable(bool on) {
    if (on == m_commentsAvailable)
        return;
    m_commentsAvailable = on;
    ColumnEntry* comment = m_columns.back();
    // Comments get their filter only while available; the column shows only when they are also
    // inline.
    comment->filterFactory = on ? createCommentFilterFactory(&m_sources) : nullptr;
    comment->visible = on && m_inlineComments;
    updateScrollBars(true);
    invalidate(false);
}

// --- size ------------------------------------------------------------------------

Point TableWindow::computeSize(int w, int h) {
    // The base width is 20 plus the visible built-in columns before the owner entries, and at
    // least w.
    int width = 20;
    for (unsigned int i = 0; i < FIRST_OWNER_ENTRY && i < m_columns.size(); ++i)
        if (m_columns[i]->visible)
            width += m_columns[i]->widthPx;
    if (width < w)
        width = w;
    // With no width given, the owner columns, a comment line and the filter bar on one row may
    // widen it.
    if (w == -1) {
        for (unsigned int i = FIRST_OWNER_ENTRY; i < m_columns.size(); ++i)
            if (m_columns[i]->visible)
                width += m_columns[i]->widthPx;
        if (showsCommentLines()) {
            // The line's text starts 1.2 em in and ends 0.1 em and a pixel
            // before the scroll bar's room.
            int line = 20 + emsToPixels(1.3f + COMMENT_LINE_EMS) + 1;
            if (width < line)
                width = line;
        }
        if (hasFilterableColumn()) {
            int bar = m_filterBar->oneRowWidth();
            if (width < bar)
                width = bar;
        }
    }
    int height = 0;
    if (m_filterBar->isVisible()) {
        Point s = m_filterBar->computeSize(-1, -1);
        if (s.x > width)
            width = s.x;
        height += s.y;
    }
    if (m_subPane && m_subPane->isVisible()) {
        Point s = m_subPane->computeSize(0, 0);
        if (s.x > width)
            width = s.x;
        height += s.y;
    }
    // The header, three rows and 2 pixels; with no height given or rows forced, m_preferredRows −
    // 1 more rows. The default of 15 gives the header, 17 rows and 2 pixels.
    height += m_headerHeight + 3 * m_rowHeight + 2;
    if (h == -1 || m_forcePreferredRows)
        height += ((int)m_preferredRows - 1) * m_rowHeight;
    return Point(width > w ? width : w, height > h ? height : h);
}

bool TableWindow::hasFilterableColumn() {
    for (unsigned int i = FIRST_OWNER_ENTRY; i < m_columns.size(); ++i)
        if (m_columns[i]->filterFactory)
            return true;
    return false;
}

// Comments shown as lines of their own under the rows, not in the column.
bool TableWindow::showsCommentLines() {
    return m_commentsAvailable && !m_inlineComments;
}

void TableWindow::dpiChanged() {
    m_headerHeight = emsToPixels(1.3f);
    m_rowHeight = emsToPixels(1.15f);
    m_order.rowHeight = m_rowHeight;
    for (Reference<ColumnEntry> const& entry : m_columns)
        entry->widthPx = dpiScale(entry->width);
    // The digits measure differently in the new font size.
    m_positionDigits = 0;
    fitPositionColumn();
    IWindow::dpiChanged();
}

void TableWindow::setSubPane(IWindow* pane) {
    // The old pane leaves the children first; a null pane leaves none.
    if (m_subPane)
        remove(m_subPane);
    m_subPane = pane;
    if (pane)
        add(pane);
}

void TableWindow::setFindEdit(IWindow* edit) {
    // The old edit loses its listener and partner before the new one takes them.
    if (m_findEdit) {
        if (ITextEdit* old = static_cast<ITextEdit*>(m_findEdit->cast(ITextEdit::ID))) {
            old->removeChangeListener(m_findEditListener);
            old->setPartner(nullptr);
        }
    }
    m_findEdit = edit;
    if (edit) {
        if (ITextEdit* e = static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))) {
            e->addChangeListener(m_findEditListener);
            // Keys the edit does not use, and its dialog codes, come here.
            e->setPartner(this);
            e->setHint("Find");
        }
    }
}

void TableWindow::onFindEditChanged(IBase*) {
    // Each change of the edit's text searches again.
    if (m_findEdit)
        find(m_findEdit->getText(), false);
}

// --- status and selection --------------------------------------------------------

void TableWindow::setStatusText(IStatusText* status) {
    m_statusText = status;
    updateStatus();
}

// A new count may need more position digits and always changes the status text.
void TableWindow::countChanged() {
    fitPositionColumn();
    updateStatus();
}

namespace {

// The number of decimal digits, at least one: 0 and 9 give 1, 10 gives 2, 12345 gives 5.
unsigned int digitsOf(unsigned int n) {
    unsigned int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

} // namespace

// Positions run up to the source's total (a filtered table shows fewer rows
// than that), and a cell cut to "1..." tells nothing: the column is as wide
// as the count's digits need, never narrower than made. A width the user
// dragged stays his.
void TableWindow::fitPositionColumn() {
    ColumnEntry* entry = m_columns[0];
    // A width that differs from its default was dragged, and is kept.
    if (entry->width != entry->defaultWidth)
        return;
    IMapModel* source = getSource();
    // The count is the larger of the source's total and the shown rows.
    unsigned int count = source ? source->getTotal() : 0;
    if (count < m_rows.size())
        count = m_rows.size();
    unsigned int digits = digitsOf(count);
    // The same number of digits needs no new measurement.
    if (digits == m_positionDigits)
        return;
    m_positionDigits = digits;
    // Before the window exists, the screen's DC measures the font.
    Reference<IDC> dc(isRealized() ? createWindowDC(this) : createScreenDC());
    if (!dc)
        return;
    dc->selectFont(getDefaultGUIFont());
    // The width of that many zeros plus the cell margins, in pixels, is turned back into unscaled
    // units. One unit is added when scaling back falls short, for example 31 px unscaled to 20 and
    // scaled to 30.
    int needed = dc->getTextSize(string(digits, '0')).x + CELL_MARGINS;
    int width = dpiUnscale(needed);
    if (dpiScale(width) < needed)
        ++width;
    // Never narrower than the width it was made with.
    if (width < POSITION_WIDTH)
        width = POSITION_WIDTH;
    if (width == entry->width)
        return;
    entry->width = entry->defaultWidth = width;
    entry->widthPx = dpiScale(width);
    if (isRealized()) {
        updateScrollBars(true);
        invalidate(false);
    }
}

void TableWindow::updateStatus() {
    // Without a status field nothing is formatted.
    if (!m_statusText)
        return;
    IMapModel* source = getSource();
    unsigned int total = source ? source->getTotal() : 0;
    m_statusText->setText(formatTableStatus(m_rows.size(), total, m_sel.count()));
}

void TableWindow::tellSelection() {
    // Each listener gets an event of its own, called from a copy of the list; the status line's
    // selected count follows.
    vector<Reference<EventListener>> told(m_selectionListeners);
    for (Reference<EventListener> const& listener : told) {
        Reference<IBase> event(createEvent());
        listener->onEvent(event);
    }
    updateStatus();
}

void TableWindow::selectAll() {
    // A single-selection table has no select-all.
    if (m_sel.single)
        return;
    m_sel.selectAll();
    invalidate(false);
    tellSelection();
}

// Only selected keys whose rows are shown count.
bool TableWindow::hasSelection() {
    vector<unsigned int> keys;
    return getSelectedKeys(keys) != 0;
}

unsigned int TableWindow::getSelectedKeys(vector<unsigned int>& keys) {
    m_sel.shownKeys(keys);
    return keys.size();
}

bool TableWindow::hasMarked() {
    vector<unsigned int> keys;
    return getMarkedKeys(keys) != 0;
}

unsigned int TableWindow::getMarkedKeys(vector<unsigned int>& keys) {
    m_sel.shownMarks(keys);
    return keys.size();
}

// All the keys the selection holds, shown or not, in the selection's own order.
unsigned int TableWindow::getKeptSelection(vector<unsigned int>& keys) {
    keys.clear();
    for (unsigned int key : m_sel.keys())
        keys.push_back(key);
    return keys.size();
}

// The selected rows in the order shown.
unsigned int TableWindow::getSelectionInOrder(vector<unsigned int>& keys) {
    keys.clear();
    for (unsigned int i = 0; i < m_rows.size(); ++i)
        if (m_sel.isSelected(i))
            keys.push_back(m_rows.keyAt(i));
    return keys.size();
}

void TableWindow::getShownSelection(vector<unsigned int>& rows, vector<unsigned int>& comments) {
    getSelectedKeys(rows);
    getMarkedKeys(comments);
}

void TableWindow::tellShownSelectionChange(vector<unsigned int> const& rowsBefore,
                                           vector<unsigned int> const& commentsBefore) {
    vector<unsigned int> rows, comments;
    getShownSelection(rows, comments);
    if (!sameKeys(rows, rowsBefore) || !sameKeys(comments, commentsBefore))
        tellSelection();
}

unsigned int TableWindow::keyAt(Point const& p, bool lower) {
    // Lowering the point by DRAG_POINT_DROP gives the same row as trackDrag uses; no row gives
    // 0xFFFFFFFF.
    Point at(p.x, lower ? p.y + DRAG_POINT_DROP : p.y);
    int row = rowAt(at);
    return row < 0 ? 0xFFFFFFFFu : m_rows.keyAt((unsigned int)row);
}

void TableWindow::setActivateListener(EventListener* listener, bool onClick) {
    m_activateListener = listener;
    m_activateOnClick = onClick;
}

void TableWindow::removeActivateListener(EventListener* listener) {
    if (m_activateListener.get() == listener)
        m_activateListener = nullptr;
}

void TableWindow::setMoveListener(EventListener* listener) {
    // Setting a move listener turns strict order on and makes the realized table a drop target;
    // before that, realize registers it.
    m_moveListener = listener;
    if (!m_drop.pasteHooks && isRealized())
        registerAsDropTarget();
    m_strictOrder = true;
}

// Strict order goes off even when the listener passed is not the one set.
void TableWindow::removeMoveListener(EventListener* listener) {
    if (m_moveListener.get() == listener)
        m_moveListener = nullptr;
    m_strictOrder = false;
}

void TableWindow::addShownListener(EventListener* listener) {
    // Each listener added is called on every show and hide; duplicates are called again.
    m_shownListeners.push_back(Reference<EventListener>(listener));
}

void TableWindow::addSelectionListener(EventListener* listener) {
    m_selectionListeners.push_back(Reference<EventListener>(listener));
}

void TableWindow::removeSelectionListener(EventListener* listener) {
    for (auto it = m_selectionListeners.begin(); it != m_selectionListeners.end(); ++it) {
        if (it->get() == listener) {
            m_selectionListeners.erase(it);
            return;
        }
    }
}

void TableWindow::addKeyBinding(unsigned int key, EventListener* listener, int tag) {
    // A key already bound keeps its first binding.
    if (m_keyBindings.contains(key))
        return;
    TableKeyBinding binding = {tag, Reference<EventListener>(listener)};
    m_keyBindings.insert(key, binding);
}

void TableWindow::showKey(unsigned int key) {
    // A key without a shown row scrolls nothing.
    int row = m_rows.rowOfKey(key);
    if (row >= 0)
        bringIntoView((unsigned int)row);
}

TableEvent* TableWindow::makeTableEvent(int row, Point const& p, unsigned int key,
                                        bool doubleClick) {
    // A row out of range gives the event a null object.
    IObject* object = row >= 0 && (unsigned int)row < m_rows.size()
                          ? m_rows.at((unsigned int)row).object
                          : nullptr;
    return createTableEvent(this, object, userColumnAt(p), key, doubleClick, onCommentLine(row, p));
}

// The comment line is the first m_rowHeight pixels of a row whose comment is not inline and not
// empty.
bool TableWindow::onCommentLine(int row, Point const& p) {
    if (m_inlineComments || row < 0 || (unsigned int)row >= m_rows.size())
        return false;
    if (commentOf(m_rows.at((unsigned int)row).object).empty())
        return false;
    Rect r = rowRect((unsigned int)row);
    return p.y >= r.top && p.y < r.top + m_rowHeight;
}

void TableWindow::activate(int row, Point const& p, bool doubleClick) {
    // Without a listener, or for no row, activation does nothing; the listener is held through the
    // call.
    if (!m_activateListener || row < 0)
        return;
    Reference<EventListener> listener(m_activateListener);
    Reference<IBase> event(makeTableEvent(row, p, 0xFFFFFFFFu, doubleClick));
    listener->onEvent(event);
}

IWindow* createTable(bool strictOrder) {
    return new TableWindow(strictOrder);
}
