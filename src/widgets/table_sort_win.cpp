// The table's sort modes in its window: header clicks that make, reorder
// and flip sort keys or switch to strict order, the indentation of hierarchy
// rows, and the internal drag that reorders rows in strict order (with its
// insertion mark and a 200 ms scroll step while the pointer rests near an
// edge). The owner moves the objects; the table then learns the new order
// from its source.
#include <windows.h>

#include "widgets/table_window.h"

#include "uik/dpi.h"
#include "uik/timer.h"

namespace {

unsigned int const DRAG_SCROLL_MS = 200;

} // namespace

void TableWindow::headerClicked(int column) {
    if (column == 0) {
        m_strictOrder = !m_strictOrder;
        return;
    }
    if (column < 0 || (unsigned int)column >= m_columns.size())
        return;
    m_strictOrder = false;
    ColumnEntry* entry = m_columns[(unsigned int)column];
    if (!m_sortKeys.empty() && m_sortKeys[0].entry.get() == entry)
        m_sortKeys[0].descending = !m_sortKeys[0].descending;
    else
        pushSortKey(m_sortKeys, makeSortKey(entry, m_sources));
}

int TableWindow::indentOf(unsigned int row) {
    if (m_strictOrder || row >= m_rows.size())
        return 0;
    RowGroup* group = static_cast<RowGroup*>(m_rows.at(row).group());
    if (!group)
        return 0;
    m_order.hierarchy.refreshPaths();
    return (int)m_order.hierarchy.depthOf(group) * emsToPixels(1.2f);
}

// --- the internal strict-order drag ---------------------------------------------

void TableWindow::startStrictDrag(int row) {
    m_dragRow = row;
}

void TableWindow::trackDrag(Point const& p) {
    m_dragPoint = p;
    int index = rowAt(Point(p.x, p.y + DRAG_POINT_DROP));
    if (index < 0)
        index = p.y >= m_headerTop + m_headerHeight ? (int)m_rows.size() : 0;
    if (index == m_order.insertIndex)
        return;
    invalidate(insertMarkRect(m_order.insertIndex), false);
    m_order.insertIndex = index;
    invalidate(insertMarkRect(index), false);
    unsigned int shown =
        (unsigned int)index < m_rows.size() ? (unsigned int)index : m_rows.size() - 1;
    bool scrolled = !m_rows.empty() && bringIntoView(shown);
    if (scrolled && m_dragScrollTimer < 0) {
        Reference<EventListener> listener(
            createMemberListener(this, &TableWindow::onDragScrollTimer));
        m_dragScrollTimer = (int)addTimer(DRAG_SCROLL_MS, listener, this, false);
    }
    update();
}

void TableWindow::onDragScrollTimer(IBase*) {
    m_dragScrollTimer = -1;
    if (m_dragRow >= 0)
        trackDrag(m_dragPoint);
}

void TableWindow::endStrictDrag(Point const& p) {
    invalidate(insertMarkRect(m_order.insertIndex), false);
    int index = m_order.insertIndex;
    int cursor = m_dragRow <= index ? index - 1 : index;
    setCursorRow(cursor < (int)m_rows.size() ? cursor : -1, false);
    if (m_moveListener) {
        unsigned int key =
            (unsigned int)index < m_rows.size() ? m_rows.keyAt((unsigned int)index) : 0xFFFFFFFFu;
        Reference<EventListener> listener(m_moveListener);
        Reference<IBase> event(makeTableEvent(m_dragRow, p, key, false));
        listener->onEvent(event);
    }
    if (m_dragScrollTimer >= 0)
        removeTimerByID((unsigned int)m_dragScrollTimer);
    m_dragScrollTimer = -1;
    m_dragRow = -1;
    m_order.insertIndex = -1;
    m_pressPoint = NO_PRESS;
}
