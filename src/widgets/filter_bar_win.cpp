// The table's filter bar: its rows top to bottom with the "Filter" toolbar at
// their right, the pending state that enables that button, the restriction
// of the rows' column choices, and collecting the rows' filters.
#include <windows.h>

#include "widgets/filter_bar_private.h"

#include "uik/enumeration.h"
#include "uik/toolbar.h"
#include "widgets/combo_box.h"
#include "widgets/self_hold.h"

namespace {

int const TOOLBAR_GAP = 8;

class FilterBar : public FilterBarWindow {
public:
    FilterBar(IFilterBarOwner* owner, ColumnEntries const* columns)
        : m_owner(owner), m_columns(columns), m_pending(false), m_insets(1, 4, 1, 3), m_rowGap(2),
          m_listeners(createNotifier()), m_restricted(false) {}

    // Clearing the enumeration only drops the operator choice's hold on its row, so the row and
    // its choice no longer hold each other. Putting the spare into m_rows lets one loop cover it
    // too.
    ~FilterBar() override {
        // A row's operator choice holds the row as its enumeration; rows of
        // a bar that was never shown are not told destroyed() to drop it.
        if (m_spare)
            m_rows.push_back(m_spare);
        // A part that does not answer IComboBox::ID is skipped.
        for (Reference<IFilterRow> const& row : m_rows)
            if (IComboBox* operators = static_cast<IComboBox*>(row->part(1)->cast(IComboBox::ID)))
                operators->setEnum(nullptr);
    }

    // IWindow.
    void realize(IWindow* parent) override { createLightweight(parent); }
    Point computeSize(int w, int h) override;
    void layout() override;

    // IFilterBar.
    void setToolbar(IWindow* toolbar) override;
    IWindow* getToolbar() override { return m_toolbar; }
    // Adding listeners here also reaches the rows: columnNotifier hands this same notifier to each
    // row's column enumeration.
    void addListener(EventListener* listener) override { m_listeners->add(listener); }
    void removeListener(EventListener* listener) override { m_listeners->remove(listener); }
    void setRestrictedColumns(bool restricted) override;
    bool isRestrictedColumns() override { return m_restricted; }
    void markPending() override;
    bool isPending() override { return m_pending; }
    bool applyIfPending() override;
    IFilterRow* appendRow() override;
    IFilterRow* insertRowAfter(IFilterRow* row) override;
    void removeRow(IFilterRow* row) override;
    void removeAllRows() override;
    void focusFirstRow() override;
    unsigned int rowCount() override { return m_rows.size(); }
    // Answers null past the last row rather than failing.
    IFilterRow* rowAt(unsigned int index) override {
        return index < m_rows.size() ? m_rows[index].get() : nullptr;
    }
    void collectFilters(vector<FilterPair>& out) override;
    int oneRowWidth() override;

    // FilterBarWindow.
    bool const* restrictedFlag() override { return &m_restricted; }
    Notifier* columnNotifier() override { return m_listeners; }
    void relayoutRows() override;

private:
    // Null when there is no toolbar or it does not answer IToolbar::ID. Callers then skip the
    // button but still change m_pending.
    IToolbar* toolbar() {
        return m_toolbar ? static_cast<IToolbar*>(m_toolbar->cast(IToolbar::ID)) : nullptr;
    }
    int indexOf(IFilterRow* row);
    Point rowSize(int width, Point sizes[4]);
    void ownerChanged();

    // Not owned. Its ownerWindow may answer null, and ownerChanged then does nothing.
    IFilterBarOwner* m_owner;
    // Read live by every row the bar creates, so entries added or removed later show up in the
    // rows' column choices.
    ColumnEntries const* m_columns;
    vector<Reference<IFilterRow>> m_rows;
    // The row the hidden bar measures its width on.
    Reference<IFilterRow> m_spare;
    Reference<IWindow> m_toolbar;
    bool m_pending;
    Insets m_insets;
    int m_rowGap;
    Reference<Notifier> m_listeners;
    bool m_restricted;
};

// The old toolbar is destroyed before the new one is kept, and passing null just removes it. A new
// toolbar's Filter button starts disabled whatever m_pending holds; the next markPending enables
// it.
void FilterBar::setToolbar(IWindow* toolbar) {
    if (m_toolbar)
        m_toolbar->destroy();
    m_toolbar = toolbar;
    if (!toolbar)
        return;
    add(toolbar);
    if (IToolbar* t = this->toolbar())
        t->setButtonEnabled(FILTER_BUTTON, false);
}

void FilterBar::setRestrictedColumns(bool restricted) {
    // Returning early on an unchanged flag keeps the rows' column choices from rebuilding for
    // nothing.
    if (restricted == m_restricted)
        return;
    m_restricted = restricted;
    // An AllChanged event makes each row's column choice reread its list, which checks the flag
    // through restrictedFlag.
    Reference<IBase> event(createEnumEvent(IEnumEvent::AllChanged, 0xFFFFFFFFu, false));
    m_listeners->notify(event);
}

// Safe to call repeatedly: it only enables the button and sets the flag.
void FilterBar::markPending() {
    if (IToolbar* t = toolbar())
        t->setButtonEnabled(FILTER_BUTTON, true);
    m_pending = true;
}

bool FilterBar::applyIfPending() {
    // The state is read before clicking, because the click may run the apply path that clears
    // m_pending.
    bool was = m_pending;
    if (was)
        if (IToolbar* t = toolbar())
            t->click(FILTER_BUTTON);
    return was;
}

// --- rows ------------------------------------------------------------------------

int FilterBar::indexOf(IFilterRow* row) {
    // Matches by pointer identity. A row that is not in m_rows, such as the spare, answers -1.
    for (unsigned int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row)
            return (int)i;
    return -1;
}

// Unlike insertRowAfter, it neither relays out the owner nor moves the focus.
IFilterRow* FilterBar::appendRow() {
    Reference<IFilterRow> row(createFilterRow(this, m_columns));
    add(row);
    m_rows.push_back(row);
    return row;
}

IFilterRow* FilterBar::insertRowAfter(IFilterRow* after) {
    Reference<IFilterRow> row(createFilterRow(this, m_columns));
    int index = indexOf(after);
    // Directly above the given row in the z-order.
    addBefore(row, index >= 0 ? static_cast<IWindow*>(after) : nullptr);
    // When the given row is not found, the new row goes to the end of m_rows and is added without
    // a z-order anchor.
    if (index >= 0)
        m_rows.insert(m_rows.begin() + index + 1, row);
    else
        m_rows.push_back(row);
    // The owner is relaid out before the focus moves, so the new row already has its bounds when
    // its editor takes the focus.
    ownerChanged();
    row->focusValue();
    return row;
}

void FilterBar::removeRow(IFilterRow* row) {
    // The row's Remove button calls in here, and the row is destroyed below. Holding the bar and
    // the row keeps both alive until the method returns.
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    Reference<IFilterRow> held(row);
    // A row with a value may carry a filter in force, so removing it must offer Filter again.
    if (row->hasValue())
        markPending();
    int index = indexOf(row);
    if (index >= 0) {
        if (m_rows.size() > 1) {
            // The focus moves while the old indices still hold. With rows A, B, C: removing B
            // (index 1) focuses C (index 2); removing C (index 2) finds 3 not below 3 and focuses
            // B (index 1).
            unsigned int next = (unsigned int)index + 1 < m_rows.size() ? index + 1 : index - 1;
            m_rows[next]->focusValue();
        }
        m_rows.erase(m_rows.begin() + index);
    }
    row->destroy();
    // The bar never stays empty after removeRow: a fresh blank row replaces the last one.
    if (m_rows.empty())
        appendRow();
    ownerChanged();
}

void FilterBar::removeAllRows() {
    // m_rows is emptied before any row is destroyed. No blank row is appended and nothing is
    // relaid out, so the bar may be left with zero rows.
    vector<Reference<IFilterRow>> rows;
    rows.swap(m_rows);
    bool hadValue = false;
    for (Reference<IFilterRow> const& row : rows) {
        hadValue = hadValue || row->hasValue();
        row->destroy();
    }
    if (hadValue)
        markPending();
}

void FilterBar::focusFirstRow() {
    if (!m_rows.empty())
        m_rows[0]->focusValue();
}

void FilterBar::collectFilters(vector<FilterPair>& out) {
    // Colours are reset first, so only rows that fail in this pass turn red.
    for (Reference<IFilterRow> const& row : m_rows)
        row->resetColors();
    out.clear();
    IFilterRow* wrong = nullptr;
    for (Reference<IFilterRow> const& row : m_rows) {
        FilterPair pair;
        pair.sourceIndex = 0;
        // makeFilter answers 1 (add the pair), 0 (skip the row) or -1 (wrong input). Each wrong
        // row overwrites the one before, so the last one keeps the focus.
        int made = row->makeFilter(pair);
        if (made > 0)
            out.push_back(pair);
        else if (made < 0)
            wrong = row;
    }
    // With any wrong row, out still holds the good rows' filters, but the bar stays pending and
    // the button stays enabled. Rows valid, empty, wrong give one pair and focus the third row.
    if (wrong) {
        wrong->focusValue();
        return;
    }
    // The button is disabled and the pending flag cleared only when every row made a filter or
    // none.
    if (IToolbar* t = toolbar())
        t->setButtonEnabled(FILTER_BUTTON, false);
    m_pending = false;
}

void FilterBar::ownerChanged() {
    if (IWindow* table = m_owner->ownerWindow()) {
        table->layout();
        table->invalidate(false);
    }
}

void FilterBar::relayoutRows() {
    ownerChanged();
}

// --- size and layout ----------------------------------------------------------------

// The first row measured with the widest operator choice of all rows.
Point FilterBar::rowSize(int width, Point sizes[4]) {
    Point operatorMin(0, 0);
    for (Reference<IFilterRow> const& row : m_rows) {
        Point p = row->operatorSize();
        if (p.x > operatorMin.x)
            operatorMin.x = p.x;
        if (p.y > operatorMin.y)
            operatorMin.y = p.y;
    }
    return m_rows[0]->measure(width, operatorMin, sizes);
}

Point FilterBar::computeSize(int w, int) {
    Point tool = m_toolbar ? m_toolbar->computeSize(0, 0) : Point(0, 0);
    int rowsWidth = w;
    // A positive width is an offer, and the rows get what remains after the toolbar, its gap and
    // 2. For w=400 and a toolbar 24 wide: 400-2-(24+8)=366. A width of zero or less passes through
    // as a preferred-size request.
    if (w > 0) {
        rowsWidth = w - 2 - (tool.x + TOOLBAR_GAP);
        if (rowsWidth < 0)
            rowsWidth = 0;
    }
    int width = 0, height = 0;
    if (!m_rows.empty()) {
        Point sizes[4];
        Point one = rowSize(rowsWidth, sizes);
        // Each row is counted with its gap, so three rows 22 high make 3*(22+2)=72.
        height = (int)m_rows.size() * (one.y + m_rowGap);
        width = one.x < 0 ? 0 : one.x;
    }
    // The toolbar and its gap count even when there are no rows.
    width = tool.x + width + TOOLBAR_GAP;
    if (height < tool.y)
        height = tool.y;
    return Point(width + 2, height + 7);
}

int FilterBar::oneRowWidth() {
    // With rows, this is the bar's own preferred width.
    if (!m_rows.empty())
        return computeSize(-1, -1).x;
    Point tool = m_toolbar ? m_toolbar->computeSize(0, 0) : Point(0, 0);
    // Measured on a row of its own, made once and never shown: a row's
    // choices keep listening to the bar and to the row while it lives.
    if (!m_spare)
        m_spare = createFilterRow(this, m_columns);
    // The same sum computeSize makes for one row: toolbar, row, gap and 2.
    return tool.x + measureSpareRow(m_spare).x + TOOLBAR_GAP + 2;
}

void FilterBar::layout() {
    Rect area = getBounds();
    area.left += m_insets.left;
    area.top += m_insets.top;
    area.right -= m_insets.right;
    area.bottom -= m_insets.bottom;
    Point tool = m_toolbar ? m_toolbar->computeSize(0, 0) : Point(0, 0);
    // The toolbar's width and gap are taken off the right, so area.right ends where the rows'
    // space ends.
    area.right -= tool.x + TOOLBAR_GAP;
    if (!m_rows.empty()) {
        Point sizes[4];
        Point one = rowSize(area.width(), sizes);
        int y = area.top;
        for (Reference<IFilterRow> const& row : m_rows) {
            // Every row gets the same size, one, stacked from the top with m_rowGap between rows.
            // Rows take their measured width, not the area's width.
            row->setBounds(nullptr, Rect(Point(area.left, y), Point(one.x, one.y)), 0);
            row->layoutParts(sizes);
            y += one.y + m_rowGap;
        }
    }
    if (m_toolbar)
        m_toolbar->setBounds(nullptr, Rect(Point(area.right + TOOLBAR_GAP, area.top), tool), 0);
}

} // namespace

IFilterBar* createFilterBar(IFilterBarOwner* owner, ColumnEntries const* columns) {
    return new FilterBar(owner, columns);
}
