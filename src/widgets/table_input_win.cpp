// The table's input and geometry: presses, releases, double clicks, right
// clicks and mouse moves (selection, header presses, column resizing), the
// keys with the owner's bindings, the Find search, the context menu with
// "Show Columns", scrolling by lines, pages, thumb and wheel, bringing rows
// into view, detail mode, and the layout of the scroll bars and menu button.
#include <windows.h>

#include "widgets/table_window.h"

#include "base/stream.h"
#include "data/object_map.h"
#include "uik/dpi.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/menu.h"
#include "widgets/inline_comments.h"
#include "widgets/scroll_bar.h"
#include "widgets/table_geometry.h"

namespace {

// This point lies far outside any window; keyboard activations pass it in place of a mouse point.
Point const NO_POINT(-1000000, -1000000);

bool keyHeld(int vk) {
    // GetKeyState sets its high bit while the key is down, which makes the result negative.
    return GetKeyState(vk) < 0;
}

// A column item's ID is MenuFirstColumn plus the column index, and IDs from MenuFirstOwner up are
// left to the owner's menu hooks.
enum MenuId {
    MenuCategories = 1,
    MenuDetailMode = 2,
    MenuInlineComments = 3,
    MenuShowColumns = 4,
    MenuFind = 5,
    MenuFindNext = 6,
    MenuFirstColumn = 16,
    MenuFirstOwner = 4096,
};

} // namespace

// --- column geometry -----------------------------------------------------------

int TableWindow::columnAt(Point const& p) {
    // The point is made relative to the row area, and the horizontal scroll offset is handed over
    // so that scrolled-away columns count.
    return tablegeom::columnAt(columnSpans(m_detailMode), p.x - rowArea().left, scrollX());
}

int TableWindow::headerColumnAt(Point const& p) {
    // Points outside the header band give -1.
    if (p.y < m_headerTop || p.y >= m_headerTop + m_headerHeight)
        return -1;
    return columnAt(p);
}

int TableWindow::resizeEdgeAt(Point const& p) {
    Rect area = rowArea();
    if (p.x < area.left || p.x >= area.right || p.y < m_headerTop ||
        p.y >= m_headerTop + m_headerHeight)
        return -1;
    return tablegeom::resizeEdgeAt(columnSpans(m_detailMode), p.x - area.left, scrollX());
}

int TableWindow::userColumnAt(Point const& p) {
    int column = columnAt(p);
    // Columns below FIRST_OWNER_ENTRY are the table's own and give -1; owner columns are numbered
    // from 0.
    if (column < (int)FIRST_OWNER_ENTRY)
        return -1;
    return column - (int)FIRST_OWNER_ENTRY;
}

int TableWindow::contentWidth() {
    vector<int> widths;
    // In detail mode only the leading columns take width, and the owner fields are shown inside
    // the rows. Outside detail mode, every visible column counts.
    unsigned int last = m_detailMode ? FIRST_OWNER_ENTRY : m_columns.size();
    for (unsigned int i = 0; i < last; ++i) {
        // The last column holds comments, and it takes width only while comments are shown inline.
        bool comment = i + 1 == m_columns.size();
        if (m_columns[i]->visible && !(comment && !m_inlineComments))
            widths.push_back(m_columns[i]->widthPx);
    }
    return tablegeom::contentWidth(widths, rowArea().width());
}

// --- layout and scroll bars ------------------------------------------------------

void TableWindow::layout() {
    if (!isRealized())
        return;
    // The scroll bars are updated without relayout because layoutChildren runs at the end anyway.
    updateScrollBars(false);
    m_headerTop = 0;
    Rect client = getClientAreaBounds();
    // The filter bar and the sub pane are stacked at the top, and m_headerTop grows by each
    // visible one's height, so the header starts below them.
    if (m_filterBar->isVisible()) {
        Point size = m_filterBar->computeSize(client.width(), 0);
        m_filterBar->setBounds(nullptr, Rect(Point(0, 0), Point(client.width(), size.y)), 0);
        m_filterBar->layout();
        m_headerTop += size.y;
    }
    if (m_subPane && m_subPane->isVisible()) {
        Point size = m_subPane->computeSize(client.width(), 0);
        m_subPane->setBounds(nullptr, Rect(Point(0, m_headerTop), Point(client.width(), size.y)),
                             0);
        m_headerTop += size.y;
    }
    layoutChildren();
}

void TableWindow::layoutChildren() {
    Rect client = getClientAreaBounds();
    Rect area(client.left, m_headerTop, client.right, client.bottom);
    Point v = m_vScroll->computeSize(0, area.height() - m_headerHeight);
    Point h = m_hScroll->computeSize(area.width(), 0);
    int vHeight = area.height() - m_headerHeight;
    int hWidth = area.width();
    // The bars are shortened by one pixel less than each other's size, so they overlap by one
    // pixel at their shared edge.
    if (m_hScroll->isVisible())
        vHeight -= h.y - 1;
    if (m_vScroll->isVisible())
        hWidth -= v.x - 1;
    m_vScroll->setBounds(
        nullptr, Rect(Point(area.right - v.x, m_headerTop + m_headerHeight), Point(v.x, vHeight)),
        0);
    m_hScroll->setBounds(nullptr, Rect(Point(area.left, area.bottom - h.y), Point(hWidth, h.y)), 0);
    // The column menu button sits in the header row above the vertical bar, and it is one pixel
    // taller than the header.
    m_menuButton->setBounds(
        nullptr, Rect(Point(area.right - v.x, m_headerTop), Point(v.x, m_headerHeight + 1)), 0);
    invalidate(false);
}

void TableWindow::updateScrollBars(bool relayout) {
    if (!isRealized())
        return;
    bool changed = false;
    // A second pass is needed because showing or hiding the horizontal bar, or a new
    // fields-per-line count, changes the view and the row heights. For example, a new horizontal
    // bar shortens the page, so the vertical range must be set again.
    for (int pass = 0; pass < 2; ++pass) {
        bool vBefore = m_vScroll->isVisible();
        int page = pageHeight();
        int total = m_rows.totalHeight();
        if (page > 0 && page < total) {
            m_vScroll->setRange(0, total - 1, page, true);
            unsigned int n = m_rows.size();
            // The table follows its tail: when the second last row is on the page but the last row
            // runs past the bottom, the last row is brought into view.
            if (m_followTail && n >= 2) {
                int pos = getScrollPosition();
                int lastTop = m_rows.topOf(n - 1);
                int prevTop = m_rows.topOf(n - 2);
                if (prevTop >= pos && prevTop < pos + page &&
                    lastTop + (int)m_rows.at(n - 1).height + m_rows.at(n - 1).headingHeight >
                        pos + page)
                    bringIntoView(n - 1);
            }
        } else {
            m_vScroll->setRange(0, 0, 0, true);
        }
        changed = changed || vBefore != m_vScroll->isVisible();

        bool hBefore = m_hScroll->isVisible();
        int view = rowArea().width();
        int content = contentWidth();
        // The number of detail fields per line follows from the view width, the content width and
        // the widths of columns 2 and 3.
        unsigned int perLine =
            m_detailMode ? (unsigned int)tablegeom::detailPerLine(
                               view, content, m_columns[2]->widthPx, m_columns[3]->widthPx)
                         : 0;
        bool perLineChanged = perLine != m_detailPerLine;
        if (perLineChanged) {
            m_detailPerLine = perLine;
            // Row heights depend on the fields-per-line count, so every row is measured again.
            measureAll();
            if (m_detailMode) {
                m_detailTailColumn = -1;
                // m_detailTailColumn ends up one past the last owner column that is not a tail
                // field, or -1 when there is none.
                for (unsigned int i = m_columns.size(); i-- > FIRST_OWNER_ENTRY;) {
                    IColumn* column = m_columns[i]->column;
                    if (column && !column->isTailField()) {
                        m_detailTailColumn = (int)i + 1;
                        break;
                    }
                }
            }
        }
        if (content > view)
            m_hScroll->setRange(0, content - 1, view, true);
        else
            m_hScroll->setRange(0, 0, 0, true);
        bool hChanged = hBefore != m_hScroll->isVisible();
        changed = changed || hChanged || perLineChanged;
        if (!hChanged && !perLineChanged)
            break;
    }
    if (relayout && changed)
        layoutChildren();
}

// --- scrolling ---------------------------------------------------------------------

bool TableWindow::scrollVertical(int kind, int pixels, int position) {
    int current = getScrollPosition();
    // tablegeom turns the scroll kind, the pixel count or the thumb position into a change clamped
    // to the content; a result of 0 tells callers that nothing moved.
    int change = tablegeom::verticalChange(kind, pixels, position, current, m_rowHeight,
                                           pageHeight(), m_rows.totalHeight());
    if (change == 0)
        return false;
    m_vScroll->setPosition(current + change);
    invalidate(false);
    update();
    return true;
}

// The part of the area whose pixels a sideways scroll may move: the column
// menu button stays where it is, so the strip from its left edge to the
// area's right is painted afresh instead (without a vertical scroll bar the
// button stands over the header's right end); so is the edge left of the
// area.
Rect TableWindow::sideScrolledPart(Rect const& area) {
    Rect moved = area;
    // The edge left of the area shows what lies at the scroll position.
    Rect client = getClientAreaBounds();
    if (client.left < area.left)
        invalidate(Rect(client.left, area.top, area.left, area.bottom), false);
    int button = m_menuButton->getBounds().left;
    if (m_menuButton->isVisible() && button < moved.right) {
        invalidate(Rect(button, area.top, area.right, area.bottom), false);
        // The moved part's right edge is clamped so that it never lies left of its left edge.
        moved.right = button > moved.left ? button : moved.left;
    }
    return moved;
}

bool TableWindow::scrollHorizontal(int kind, int pixels, int position) {
    // The horizontal position is the scroll offset that columnAt and resizeEdgeAt take into
    // account.
    int current = scrollX();
    Rect area = rowArea();
    int view = area.width();
    int change = tablegeom::horizontalChange(kind, pixels, position, current,
                                             columnSpans(m_detailMode), view, contentWidth());
    if (change == 0)
        return false;
    m_hScroll->setPosition(current + change);
    // A shift of less than half the view in either direction moves the pixels and repaints only
    // the strip uncovered. For example, with a view of 400, a change of 150 is scrolled, and a
    // change of 250 repaints everything.
    if (change < view / 2 && -change < view / 2) {
        hScroll(-change, sideScrolledPart(area), SW_INVALIDATE);
        update();
    } else {
        invalidate(false);
        update();
    }
    return true;
}

void TableWindow::onScrollV(IBase* event) {
    IScrollEvent* e = asScrollEvent(event);
    // Scroll-bar events carry a kind and a thumb value, but no pixel count.
    scrollVertical(e->getType(), 0, e->getValue());
}

void TableWindow::onScrollH(IBase* event) {
    IScrollEvent* e = asScrollEvent(event);
    scrollHorizontal(e->getType(), 0, e->getValue());
}

bool TableWindow::onMouseWheel(int, Point const&, int delta) {
    // The remainder keeps the part of a wheel turn too small for a pixel step, so slow turns still
    // add up. Kind -1 asks for a scroll by pixels.
    int pixels = tablegeom::wheelPixels(m_wheelRemainder, delta, m_rowHeight);
    if (pixels != 0)
        scrollVertical(-1, pixels, 0);
    return true;
}

bool TableWindow::bringIntoView(unsigned int row) {
    if (row >= m_rows.size())
        return false;
    int top = m_rows.topOf(row);
    // A row's extent includes its heading, so a row with a category heading is brought in whole.
    int bottom = top + (int)m_rows.at(row).height + m_rows.at(row).headingHeight;
    int change = tablegeom::bringIntoViewChange(top, bottom, getScrollPosition(), pageHeight());
    if (change == 0)
        return false;
    return scrollVertical(-1, change, 0);
}

void TableWindow::setDetailMode(bool on) {
    if (!m_detailModeAvailable || on == m_detailMode)
        return;
    // The top row is remembered because switching modes changes every row's height, and
    // putRowAtTop restores it afterwards.
    int top = isRealized() ? m_rows.rowAt(getScrollPosition(), nullptr) : -1;
    m_detailMode = on;
    m_columns[2]->visible = on;
    m_columns[3]->visible = on;
    // The first time detail mode is entered, the label column is sized to the widest owner title
    // with a colon. The first owner title gets 16 more, and 10 is added as a margin; the width is
    // kept both unscaled and scaled for the DPI.
    if (on && m_columns[2]->width == 0) {
        Reference<IDC> dc(isRealized() ? createWindowDC(this) : createScreenDC());
        int widest = 0;
        if (dc) {
            dc->selectFont(getDefaultGUIFont());
            for (unsigned int i = FIRST_OWNER_ENTRY; i < m_columns.size(); ++i) {
                bool comment = i + 1 == m_columns.size();
                if (!m_columns[i]->column || (comment && !m_inlineComments))
                    continue;
                string title = m_columns[i]->title;
                title.append(":");
                int w = dpiUnscale(dc->getTextSize(title).x) + (i == FIRST_OWNER_ENTRY ? 16 : 0);
                if (w > widest)
                    widest = w;
            }
        }
        m_columns[2]->width = m_columns[2]->defaultWidth = widest + 10;
        m_columns[2]->widthPx = dpiScale(widest + 10);
    }
    // No real count equals this value, so the next scroll-bar update sees a change and measures
    // again.
    m_detailPerLine = 0xFFFFFFFFu; // measured again by the scroll-bar update
    if (!isRealized()) {
        // Without a window there is no view width, so detail mode assumes one field per line.
        m_detailPerLine = on ? 1 : 0;
        measureAll();
        return;
    }
    updateScrollBars(true);
    invalidate(false);
    putRowAtTop(top);
}

// --- mouse ---------------------------------------------------------------------------

void TableWindow::setCursorRow(int row, bool show) {
    // Only a real change repaints; showing the row happens independently of that.
    if (row != m_sel.cursorRow) {
        m_sel.cursorRow = row;
        invalidate(false);
    }
    if (row >= 0 && show)
        bringIntoView((unsigned int)row);
}

bool TableWindow::onLButtonDown(int keys, Point const& p) {
    requestFocus();
    Rect area = rowArea();
    // The band above the header, where the filter bar and sub pane sit, belongs to the table for
    // presses, but it selects nothing.
    Rect withHeader(area.left, m_headerTop, area.right, area.bottom);
    if (!withHeader.includes(p))
        return false;
    clearFind();
    int row = rowAt(p);
    m_pressPoint = p;
    bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    // Pressing with both Shift and Ctrl logs every column's title and unscaled width.
    if (shift && ctrl)
        for (Reference<ColumnEntry> const& entry : m_columns)
            logStream << entry->title << "=" << entry->width << endl;
    if (p.y < m_headerTop)
        return true;
    if (p.y < m_headerTop + m_headerHeight) {
        int edge = resizeEdgeAt(p);
        if (edge >= 0) {
            m_hotResizeColumn = edge;
            m_resizeLastX = p.x;
        } else {
            int column = headerColumnAt(p);
            // Columns 1 to 3 cannot be pressed for sorting.
            m_pressedHeaderColumn = column >= 1 && column <= 3 ? -1 : column;
            invalidate(false);
            update();
        }
        // Capturing the cursor makes the following moves and the release reach the table even
        // outside it.
        captureCursor();
        return true;
    }
    // A row's own comment line is chosen apart from the row.
    if (onCommentLine(row, p))
        m_sel.pressComment((unsigned int)row, ctrl);
    else
        m_sel.press(row, shift, ctrl);
    invalidate(false);
    tellSelection();
    captureCursor();
    return true;
}

bool TableWindow::onMouseMove(int keys, Point const& p) {
    // The checks follow a set order: a pressed header swallows moves, then a running drag, then a
    // drag start, then column resizing, then dragging rows out, and otherwise only the hot resize
    // edge is updated for the cursor.
    if (m_pressedHeaderColumn >= 0)
        return true;
    if (m_dragRow >= 0 && (keys & MK_LBUTTON)) {
        trackDrag(p);
        return true;
    }
    // strict-order drag start: a press on a row moved past the threshold.
    if ((keys & MK_LBUTTON) && m_strictOrder && m_moveListener && !m_drop.copyHooks &&
        m_resizeLastX == NO_RESIZE && m_pressPoint.y >= m_headerTop + m_headerHeight &&
        (abs(p.x - m_pressPoint.x) > 4 || abs(p.y - m_pressPoint.y) > 4)) {
        int row = rowAt(m_pressPoint);
        if (row >= 0) {
            startStrictDrag(row);
            trackDrag(p);
            return true;
        }
    }
    // The resize anchor moves only when the width actually changed, so movement beyond a clamp is
    // measured again from the last applied point.
    if (m_resizeLastX != NO_RESIZE && (keys & MK_LBUTTON) && m_hotResizeColumn >= 0) {
        ColumnEntry* entry = m_columns[(unsigned int)m_hotResizeColumn];
        Rect area = rowArea();
        int left = tablegeom::columnLeft(columnSpans(m_detailMode), (unsigned int)m_hotResizeColumn,
                                         scrollX());
        int width =
            tablegeom::resizedWidth(entry->widthPx, p.x - m_resizeLastX, area.width(), left);
        if (width != entry->widthPx) {
            m_resizeLastX = p.x;
            entry->widthPx = width;
            entry->width = dpiUnscale(width);
            updateScrollBars(true);
            invalidate(false);
            update();
        }
        return true;
    }
    if (dragRowsOut(keys, p))
        return true;
    m_hotResizeColumn = resizeEdgeAt(p);
    return true;
}

bool TableWindow::onLButtonUp(int, Point const& p) {
    m_pressPoint = Point(-1, -1);
    releaseCursor();
    if (m_pressedHeaderColumn >= 0) {
        // A header click counts only when the release lands on the column that was pressed; the
        // reload follows either way.
        if (headerColumnAt(p) == m_pressedHeaderColumn)
            headerClicked(m_pressedHeaderColumn);
        m_pressedHeaderColumn = -1;
        reload();
        invalidate(false);
        update();
        return true;
    }
    if (m_order.insertIndex >= 0 && m_dragRow >= 0) {
        endStrictDrag(p);
        return true;
    }
    if (m_resizeLastX != NO_RESIZE) {
        m_resizeLastX = NO_RESIZE;
        m_hotResizeColumn = resizeEdgeAt(p);
        return true;
    }
    // The selection made by the press settles on release, and listeners hear of it only when it
    // changed.
    if (m_sel.release()) {
        invalidate(false);
        tellSelection();
    }
    if (m_activateListener && m_activateOnClick && m_sel.anchorRow >= 0)
        activate(m_sel.anchorRow, p, false);
    return true;
}

bool TableWindow::onLButtonDblClick(int, Point const& p) {
    Rect area = rowArea();
    if (!area.includes(p))
        return false;
    if (p.y < m_headerTop + m_headerHeight) {
        int column = headerColumnAt(p);
        // A double click on the header flips the direction only of the primary sort column, and
        // only when that column is an owner column.
        if (column >= (int)FIRST_OWNER_ENTRY && !m_sortKeys.empty() &&
            m_sortKeys[0].entry.get() == m_columns[(unsigned int)column].get()) {
            m_sortKeys[0].descending = !m_sortKeys[0].descending;
            reload();
            invalidate(false);
            update();
        }
        return true;
    }
    int row = rowAt(p);
    if (row >= 0)
        activate(row, p, true);
    return true;
}

bool TableWindow::onRButtonUp(int, Point const& p) {
    // Right clicks in the header band are ignored, and so are right clicks when no menu hooks
    // exist.
    if ((p.y >= 0 && p.y < m_headerTop + m_headerHeight) || !m_menuHooks)
        return true;
    int row = rowAt(p);
    // A right click on an unselected row or comment line changes the selection before the menu
    // opens.
    if (m_sel.rightPress(row, onCommentLine(row, p))) {
        invalidate(false);
        tellSelection();
    }
    if (row >= 0)
        setCursorRow(row, false);
    showContextMenu(row, p);
    return true;
}

// --- keys ------------------------------------------------------------------------------

bool TableWindow::onKeyDown(int key, int flags) {
    bool shift = keyHeld(VK_SHIFT), ctrl = keyHeld(VK_CONTROL);
    bool focused = hasFocus();
    switch (key) {
    case VK_RETURN:
        if (m_sel.cursorRow >= 0 && m_activateListener) {
            activate(m_sel.cursorRow, NO_POINT, false);
            return true;
        }
        break;
    case VK_ESCAPE:
        if (m_findEdit && m_findEdit->hasFocus()) {
            clearFind();
            requestFocus();
            return true;
        }
        break;
    case VK_SPACE:
        // Space acts only while the table itself has focus, not while the Find field has it.
        if (!focused)
            return false;
        if (ctrl && m_sel.cursorRow >= 0 && !m_sel.single)
            m_sel.toggle((unsigned int)m_sel.cursorRow);
        selectionUpdate(shift, ctrl);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: {
        // An empty table clears the selection instead of moving the cursor.
        if (m_rows.empty()) {
            m_sel.clear();
            tellSelection();
            return true;
        }
        int pageScroll = -1;
        // Page keys also report a scroll kind through pageScroll, and that scroll is done before
        // the cursor moves.
        int target = navigationTarget(key, m_rows, m_sel.cursorRow, getScrollPosition(),
                                      pageHeight(), &pageScroll);
        if (pageScroll >= 0)
            scrollVertical(pageScroll, 0, 0);
        setCursorRow(target, false);
        selectionUpdate(shift, ctrl);
        return true;
    }
    case 'A':
        if (ctrl && focused) {
            selectAll();
            if (m_activateOnClick)
                activate(m_sel.cursorRow, NO_POINT, false);
            return true;
        }
        break;
    case 'F':
        if (ctrl && m_findEdit) {
            m_findEdit->requestFocus();
            return true;
        }
        break;
    case 'G':
        if (ctrl && m_findEdit) {
            find(m_find.text(), true);
            return true;
        }
        break;
    case VK_F3:
        if (m_findEdit) {
            if (!m_find.text().empty())
                find(m_find.text(), true);
            else
                m_findEdit->requestFocus();
            return true;
        }
        break;
    default:
        break;
    }
    (void)flags;
    // Unhandled keys go to the owner's bindings, but only while the table has focus and Shift is
    // up. The lookup code combines the key with a Ctrl flag.
    if (!focused || shift || m_keyBindings.empty())
        return false;
    unsigned int code = (unsigned int)key | (ctrl ? KEY_BINDING_CTRL : 0);
    auto it = m_keyBindings.find(code);
    if (it == m_keyBindings.end())
        return false;
    // The references keep the listener and the event alive for the length of the call.
    Reference<EventListener> listener(it->second.listener);
    Reference<IBase> event(createKeyBindingEvent(it->second.tag, (unsigned int)key));
    if (listener)
        listener->onEvent(event);
    return true;
}

void TableWindow::selectionUpdate(bool shift, bool ctrl) {
    // The selection follows the cursor the same way for keys and for Space, with Shift extending
    // it and Ctrl keeping it.
    m_sel.afterMove(shift, ctrl);
    invalidate(false);
    if (m_sel.cursorRow >= 0)
        bringIntoView((unsigned int)m_sel.cursorRow);
    tellSelection();
    if (m_activateOnClick)
        activate(m_sel.cursorRow, NO_POINT, false);
}

bool TableWindow::onChar(char c, int) {
    // '/' jumps to the Find field, just as Ctrl+F does.
    if (c == '/' && m_findEdit) {
        m_findEdit->requestFocus();
        return true;
    }
    return false;
}

void TableWindow::onFocus() {
    // Gaining focus puts the cursor on the first row when there is none, so the keys have a place
    // to start.
    if (m_sel.cursorRow < 0 && !m_rows.empty())
        m_sel.cursorRow = 0;
    invalidate(false);
}

void TableWindow::onFocusLost() {
    invalidate(false);
}

// --- Find ------------------------------------------------------------------------------

namespace {

// The table's searched cells for the Find walk.
class TableFindRows : public IFindRows {
public:
    // The searched cells are read straight from the table's rows and columns.
    explicit TableFindRows(TableWindow* table) : m_table(table) {}
    unsigned int rowCount() override { return m_table->m_rows.size(); }
    bool rowContains(unsigned int row, string const& needle) override {
        IObject* object = m_table->m_rows.at(row).object;
        unsigned int key = m_table->m_rows.keyAt(row);
        ColumnEntries const& columns = m_table->m_columns;
        for (unsigned int i = 0; i < columns.size(); ++i) {
            ColumnEntry* entry = columns[i];
            bool comment = i + 1 == columns.size();
            // Columns 2 and 3 are skipped. Hidden columns are searched only in detail mode, where
            // their fields are shown; the comment column is always searched.
            if (!entry->column || i == 2 || i == 3)
                continue;
            if (!entry->visible && !m_table->m_detailMode && !comment)
                continue;
            IObject* value = m_table->valueFor(entry->sourceIndex, object, key);
            if (!value)
                continue;
            // Each cell's text is lowercased before the search, and (unsigned int)-1 means that
            // the needle was not found.
            if (lowerText(entry->column->toString(value)).find(needle, 0) != (unsigned int)-1)
                return true;
        }
        return false;
    }

private:
    TableWindow* m_table;
};

} // namespace

void TableWindow::find(string const& text, bool next) {
    TableFindRows rows(this);
    // The search starts from the cursor row, and the top visible row is passed as well.
    int top = m_rows.rowAt(getScrollPosition(), nullptr);
    int row = m_find.find(text, next, rows, m_sel.cursorRow, top);
    if (row >= 0)
        setCursorRow(row, true);
    invalidate(false);
}

void TableWindow::clearFind() {
    if (m_findEdit)
        m_findEdit->setText(string());
    // Searching for empty text resets the Find state and repaints.
    find(string(), false);
}

// --- context menu ------------------------------------------------------------------

void TableWindow::showContextMenu(int row, Point const& at) {
    Reference<IMenu> menu(createPopupMenu());
    if (!menu)
        return;
    bool global = ::inlineComments();
    menu->addItem(MenuCategories, "Show Categories", isShowCategories());
    if (m_detailModeAvailable)
        menu->addItem(MenuDetailMode, "Detail Mode", isDetailMode());
    if (m_commentsAvailable)
        menu->addItem(MenuInlineComments, global ? "Don't Inline Comments" : "Inline Comments",
                      m_inlineComments != global);
    menu->addSeparator(0xFFFFFFFFu);
    Reference<IMenu> columns(createMenu());
    // The last column, which holds comments, is left out of the column list.
    for (unsigned int i = FIRST_OWNER_ENTRY; i + 1 < m_columns.size(); ++i)
        if (m_columns[i]->column)
            columns->addItem(MenuFirstColumn + i, m_columns[i]->title, m_columns[i]->visible);
    menu->addItem(MenuShowColumns, "Show Columns", columns.get());
    if (m_findEdit) {
        menu->addSeparator(0xFFFFFFFFu);
        menu->addItem(MenuFind, "Find\tCtrl+F", false);
        menu->addItem(MenuFindNext, "Find Next\tCtrl+G", false);
    }
    // One event serves both the hooks' added items and their command, so both see the same row and
    // point.
    Reference<TableEvent> event(makeTableEvent(row, at, 0xFFFFFFFFu, false));
    Reference<ITableMenuHooks> hooks(m_menuHooks);
    if (hooks)
        hooks->addItems(event, menu);
    unsigned int id = menu->track(this, toScreen(at));
    switch (id) {
    case 0:
    case MenuShowColumns:
        return;
    case MenuCategories:
        setShowCategories(!isShowCategories());
        return;
    case MenuDetailMode:
        setDetailMode(!isDetailMode());
        return;
    case MenuInlineComments:
        // This flag records whether the new setting departs from the global one.
        m_ownInlineComments = m_inlineComments == global;
        setInlineComments(!m_inlineComments);
        return;
    case MenuFind:
        if (m_findEdit)
            m_findEdit->requestFocus();
        return;
    case MenuFindNext:
        find(m_find.text(), true);
        return;
    default:
        break;
    }
    if (id >= MenuFirstColumn && id < MenuFirstOwner) {
        // For example, ID 23 gives index 7; when that index is a listed owner column, it becomes
        // user column 7 minus FIRST_OWNER_ENTRY.
        unsigned int index = id - MenuFirstColumn;
        if (index >= FIRST_OWNER_ENTRY && index + 1 < m_columns.size()) {
            ColumnEntry* entry = m_columns[index];
            setColumnVisibleEx((int)(index - FIRST_OWNER_ENTRY), !entry->visible,
                               entry->defaultVisible);
        }
        return;
    }
    if (id >= MenuFirstOwner && hooks)
        hooks->command(event, id);
}

bool TableMenuButton::onLButtonDown(int, Point const&) {
    // The flag keeps a second press from opening another menu while one is tracking; the button is
    // drawn pressed until the menu closes.
    if (m_pressed)
        return true;
    m_pressed = true;
    invalidate(false);
    update();
    Rect b = getBounds();
    // A lightweight child shares the table's coordinates.
    m_table->showContextMenu(-1, Point(b.left, b.bottom));
    m_pressed = false;
    invalidate(false);
    return true;
}
