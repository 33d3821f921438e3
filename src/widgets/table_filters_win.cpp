// The table's side of its filter bar, saved settings and the Find edit's
// neighbours: making the bar with its "Filter" toolbar, showing and hiding
// it, applying the rows' filters (the main source gets those on its own
// columns), restricting the column choices while the source shows a hint,
// and the settings host that reads and writes the table's state.
#include <windows.h>

#include "widgets/table_window.h"

#include "data/object_map.h"
#include "values/filter.h"
#include "uik/toolbar.h"
#include "widgets/self_hold.h"

void TableWindow::makeFilterBar() {
    m_filterBar = createFilterBar(this, &m_columns);
    m_filterBar->setVisible(false);
    add(m_filterBar);
    Reference<IToolbar> toolbar(createToolbar(true));
    toolbar->setMargins(Insets());
    toolbar->addButton(FILTER_BUTTON, "Filter", nullptr, string());
    // Enter in a row's value presses it.
    toolbar->setDefaultButton(FILTER_BUTTON);
    toolbar->setListener(FILTER_BUTTON, Reference<EventListener>(createMemberListener(
                                            this, &TableWindow::onFilterButton)));
    m_filterBar->setToolbar(toolbar);
}

void TableWindow::onFilterButton(IBase*) {
    applyFilters();
}

bool TableWindow::isFilterBarVisible() {
    return m_filterBar->isVisible();
}

bool TableWindow::isFiltering() {
    return m_filterBar->isVisible() && !m_filters.empty();
}

void TableWindow::refreshFilterBar() {
    if (m_filterBar->isVisible())
        m_filterBar->applyIfPending();
}

void TableWindow::setFilterBarVisible(bool show) {
    if (m_filterBar->isVisible() == show)
        return;
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    m_filterBar->setVisible(show);
    if (show) {
        m_filterBar->appendRow();
    } else {
        m_filterBar->removeAllRows();
        if (!m_filters.empty()) {
            m_filters.clear();
            if (IMapModel* source = getSource())
                source->setFilters(vector<IBase*>());
            reload();
        }
    }
    layout();
    invalidate(false);
    if (show)
        m_filterBar->focusFirstRow();
    else
        requestFocus();
}

void TableWindow::applyFilters() {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    bool had = !m_filters.empty();
    m_filterBar->collectFilters(m_filters);
    if (IMapModel* source = getSource()) {
        vector<IBase*> own;
        for (FilterPair const& pair : m_filters)
            if (pair.sourceIndex == 0)
                own.push_back(pair.filter.get());
        source->setFilters(own);
    }
    if (had || !m_filters.empty())
        reload();
}

void TableWindow::readSourceHint() {
    IMapModel* source = getSource();
    if (!source)
        return;
    // Only a source that holds part of its rows (its hint offers the rest)
    // leaves the filtering to the device; a hint that tells of a failed
    // load leaves every column to filter.
    bool partial = false;
    bool hinted = !source->getStatus(&partial).empty();
    m_filterBar->setRestrictedColumns(hinted && partial);
}

// --- settings ------------------------------------------------------------------------

void TableWindow::loadSettings(IMessage* message) {
    if (message)
        loadTableSettings(this, message);
}

void TableWindow::saveSettings(IMessage* message, unsigned int flags) {
    if (message)
        saveTableSettings(this, message, flags);
}

void TableWindow::getSettingsSortKeys(vector<SettingsSortKey>& keys) {
    keys.clear();
    for (TableSortKey const& key : m_sortKeys) {
        SettingsSortKey k = {key.entry.get(), key.descending};
        keys.push_back(k);
    }
}

void TableWindow::setSettingsSortKeys(vector<SettingsSortKey> const& keys) {
    m_sortKeys.clear();
    for (SettingsSortKey const& k : keys) {
        TableSortKey key = makeSortKey(k.entry, m_sources);
        key.descending = k.descending;
        m_sortKeys.push_back(key);
    }
}

unsigned int TableWindow::getModeBits() {
    return (m_strictOrder ? TABLE_MODE_STRICT_ORDER : 0) | (m_detailMode ? TABLE_MODE_DETAIL : 0) |
           (m_showCategories ? TABLE_MODE_CATEGORIES : 0) |
           (m_inlineComments ? TABLE_MODE_INLINE_COMMENTS : 0) |
           (m_ownInlineComments ? TABLE_MODE_OWN_INLINE_COMMENTS : 0);
}

void TableWindow::setModeBits(unsigned int bits) {
    // Strict order alone: the "#" column keeps its visibility.
    m_strictOrder = (bits & TABLE_MODE_STRICT_ORDER) != 0;
    if (m_detailModeAvailable)
        setDetailMode((bits & TABLE_MODE_DETAIL) != 0);
    setShowCategories((bits & TABLE_MODE_CATEGORIES) != 0);
    m_ownInlineComments = (bits & TABLE_MODE_OWN_INLINE_COMMENTS) != 0;
    if (m_ownInlineComments)
        setInlineComments((bits & TABLE_MODE_INLINE_COMMENTS) != 0);
}

unsigned int TableWindow::filterRowCount() {
    return m_filterBar->rowCount();
}

void TableWindow::appendFilterRow() {
    m_filterBar->appendRow();
}

void TableWindow::saveFilterRow(unsigned int row, IMessage* record) {
    if (IFilterRow* r = m_filterBar->rowAt(row))
        r->save(record);
}

void TableWindow::loadFilterRow(unsigned int row, IMessage* record) {
    if (IFilterRow* r = m_filterBar->rowAt(row))
        r->load(record);
}

void TableWindow::showLoadedFilters() {
    // The rows are there already: no extra empty row.
    m_filterBar->setVisible(true);
    layout();
    invalidate(false);
    applyFilters();
}
