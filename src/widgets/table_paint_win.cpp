// The table's painting: one double-buffered pass over the header, the rows
// that meet the clip region (column or detail mode, category headings,
// comment and error lines), the empty-table hint with its link, the focus
// frame and the border; the menu button's look, tooltips, cursors and the
// shared resources every table draws with.
#include <windows.h>

#include "widgets/table_window.h"

#include "data/object_map.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/flag.h"
#include "uik/notifier.h"
#include "uik/gdi.h"
#include "uik/tooltip.h"
#include "widgets/hyperlink.h"
#include "widgets/scroll_bar.h"
#include "widgets/table_geometry.h"

namespace {

// Background of selected rows and of a marked comment line; the drop-target row and selected rows
// in a drag image use it dimmed to brightness 80.
Color const SELECTED(157, 192, 234);

// Resource identifiers passed to the bitmap, icon and cursor loaders in loadTableResources.
enum TableBitmap {
    SortDownPrimary = 300,
    SortUpPrimary = 301,
    SortDownSecondary = 302,
    SortUpSecondary = 303,
    FocusPattern = 305,
    MenuBitmap = 325,
    DragCursor = 101,
};

// Wraps the new brush in a Reference, so call sites can pass it as a temporary straight to
// fillRect.
Reference<IBrush> solid(Color const& c) {
    return Reference<IBrush>(createSolidBrush(c));
}

// The pen created here stays selected on dc after the call, so a later bare drawLine on the same
// dc uses color c.
void line(IDC* dc, Color const& c, int x1, int y1, int x2, int y2) {
    dc->selectPen(Reference<IPen>(createPen(c)));
    dc->drawLine(x1, y1, x2, y2);
}

// Zero or negative width or height counts as empty; paintPass checks rowRect's result with it
// before drawing the focus frame.
bool isEmpty(Rect const& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

} // namespace

// A function-local static, so one set of resources is built on first use and shared by every
// table; loadTableResources fills it, and the paint code and getCursor read from it.
TableResources& tableResources() {
    static TableResources resources;
    return resources;
}

// Cursors, sort arrows, menu icon and focus brush are loaded again on each call, replacing the
// stored handles; the heading font is created only while none is stored.
void loadTableResources() {
    TableResources& r = tableResources();
    HINSTANCE instance = getInstanceHandle();
    r.arrowCursor = LoadCursor(nullptr, IDC_ARROW);
    r.resizeCursor = LoadCursor(nullptr, IDC_SIZEWE);
    r.dragCursor = loadCursor(instance, DragCursor);
    // The order matters: paintHeader picks sortArrows[k * 2 + descending], so index 0 is the
    // primary key ascending, 1 primary descending, 2 secondary ascending and 3 secondary
    // descending.
    int const arrows[4] = {SortUpPrimary, SortDownPrimary, SortUpSecondary, SortDownSecondary};
    for (int i = 0; i < 4; ++i)
        r.sortArrows[i] = loadIconFromBitmap(instance, arrows[i], 0);
    r.menuIcon = loadIconFromBitmap(instance, MenuBitmap, 0);
    r.focusBrush = createPatternBrush(instance, FocusPattern);
    if (!r.headingFont)
        r.headingFont = createFont(12, true, false, false, 0);
}

// --- geometry shared with input ---------------------------------------------

Rect TableWindow::rowArea() {
    // The rectangle of the header row plus the rows, in client coordinates: one pixel inside the
    // border on the left, right and bottom, and starting one pixel below m_headerTop. A visible
    // vertical bar takes its width minus one pixel from the right, so that the bar overlaps the
    // border line. A visible horizontal bar takes its full height from the bottom.
    Rect r = getClientAreaBounds();
    r.left += 1;
    r.right -= 1;
    r.bottom -= 1;
    r.top += m_headerTop + 1;
    if (m_vScroll && m_vScroll->isVisible())
        r.right -= m_vScroll->getBounds().width() - 1;
    if (m_hScroll && m_hScroll->isVisible())
        r.bottom -= m_hScroll->getBounds().height();
    return r;
}

int TableWindow::pageHeight() {
    // The page height is derived from rowArea's height, the header height and the row height.
    return tablegeom::pageHeight(rowArea().height(), m_headerHeight, m_rowHeight);
}

int TableWindow::getScrollPosition() {
    // With no scroll bar the position is 0, so the same code serves tables without that bar.
    return m_vScroll ? m_vScroll->getPosition() : 0;
}

int TableWindow::scrollX() {
    return m_hScroll ? m_hScroll->getPosition() : 0;
}

// One entry per column, so indices stay aligned with m_columns: the width in pixels for a shown
// column, -1 for a hidden one. With headerOnly, the columns from FIRST_OWNER_ENTRY on are also -1.
// Detail mode uses this, because its header shows only the leading columns.
vector<int> TableWindow::columnSpans(bool headerOnly) {
    vector<int> spans;
    for (unsigned int i = 0; i < m_columns.size(); ++i) {
        bool shown = m_columns[i]->visible && (!headerOnly || i < FIRST_OWNER_ENTRY);
        spans.push_back(shown ? m_columns[i]->widthPx : -1);
    }
    return spans;
}

int TableWindow::rowAt(Point const& p) {
    // Turns a client y into a y inside the scrolled row content. For example, m_headerTop 10, a
    // header 20 high, a scroll of 100 and p.y 45 give 45 - 30 + 100 = 115.
    int y = p.y - (m_headerTop + m_headerHeight) + getScrollPosition();
    bool inHeading = false;
    int row = m_rows.rowAt(y, &inHeading);
    // A point on a category heading matches no row.
    return inHeading ? -1 : row;
}

// Returns the data part of the row, below its heading. It starts at x 0 and is as wide as rowArea,
// so callers add area.left. The second Point gives width and height, as with the link rectangle in
// paintHint.
Rect TableWindow::rowRect(unsigned int row) {
    Rect area = rowArea();
    if (row >= m_rows.size())
        return Rect();
    RowEntry const& entry = m_rows.at(row);
    // top = header bottom + row offset in the content + the row's heading - scroll; for example 30
    // + 200 + 18 - 150 = 98.
    int top = m_headerTop + m_headerHeight + m_rows.topOf(row) + entry.headingHeight -
              getScrollPosition();
    Rect r(Point(0, top), Point(area.width(), (int)entry.height));
    // Out-of-range rows and rows lying wholly above or below the row area give an empty default
    // Rect.
    if (r.bottom <= area.top || r.top >= area.bottom)
        return Rect();
    return r;
}

// --- the paint pass ----------------------------------------------------------

bool TableWindow::onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) {
    if (msg == WM_PAINT) {
        // All painting goes through paintPass, and the message is reported as handled with a
        // result of 0.
        paintPass();
        *result = 0;
        return true;
    }
    // The dialog manager is asked to pass on all keys for Up and Down, and for Escape while the
    // find edit has focus, so that the table gets those keys. Other keys and messages return
    // false, which leaves the default handling in place.
    if (msg == WM_GETDLGCODE) {
        MSG* m = reinterpret_cast<MSG*>(lParam);
        // lParam may carry no MSG; then the default handling applies.
        if (m && (m->message == WM_KEYDOWN || m->message == WM_KEYUP)) {
            bool findFocused = m_findEdit && m_findEdit->hasFocus();
            if (m->wParam == VK_UP || m->wParam == VK_DOWN ||
                (m->wParam == VK_ESCAPE && findFocused)) {
                *result = DLGC_WANTALLKEYS;
                return true;
            }
        }
        (void)wParam;
        return false;
    }
    return false;
}

void TableWindow::paintPass() {
    // Everything is drawn into a bitmap DC built over the paint DC, and painting stops quietly if
    // either DC cannot be created. The order is: pending sort, top strip, header, rows under a
    // clip, the empty-table hint, the focus frame, insertion marks, lightweight children, and the
    // border last so that nothing covers it.
    Reference<IDC> target(createPaintDC(this));
    if (!target)
        return;
    Rect client = getClientAreaBounds();
    Reference<IDC> dc(createBitmapDC(target, client));
    if (!dc)
        return;
    // The sort runs before anything is drawn, so rows are painted in their sorted order and the
    // scroll bars match the new layout.
    if (m_order.needSort) {
        // A pending sort (a late parent, a joined source's change).
        m_order.applySort();
        updateScrollBars(false);
    }
    unsigned int firstColumn = 0;
    int hidden = 0;
    int sx = scrollX();
    // firstColumnAt gives the first column at horizontal scroll sx and the pixels of it scrolled
    // out of view. If it reported column 1 with 20 pixels hidden at sx 70, firstColumnX would be
    // 50, the content x where that column starts.
    tablegeom::firstColumnAt(columnSpans(m_detailMode), sx, &firstColumn, &hidden);
    int firstColumnX = sx - hidden;

    // The strip above the header gets the button-face color plus a shadow line and a light line
    // along its top.
    dc->fillRect(Rect(0, 0, client.right, m_headerTop), solid(SysColor(COLOR_BTNFACE)));
    line(dc, SysColor(COLOR_BTNSHADOW), 1, 0, client.right - 1, 0);
    line(dc, SysColor(COLOR_3DLIGHT), 1, 1, client.right - 1, 1);

    Rect area = rowArea();
    // The header starts hidden pixels left of the area, so a partly scrolled first column lines up
    // with its cells below.
    Rect header(area.left - hidden, area.top, area.right, area.top + m_headerHeight);
    paintHeader(dc, header, firstColumn);
    paintAll(dc);
    // The rows are clipped to the area minus the header, so a tall or partly scrolled row cannot
    // paint over the header; the saved state is restored before the hint and the overlays.
    int state = dc->save();
    dc->excludeClip(header);
    dc->intersectClip(area);

    int scroll = getScrollPosition();
    int grown = 0;
    int y = area.top + m_headerHeight;
    if (!m_rows.empty() && getSource()) {
        // first is the row that covers the scroll offset. y is moved up by the part of it above
        // the view: with scroll 100 and that row starting at 90, painting starts 10 pixels above
        // the header's bottom edge.
        int first = m_rows.rowAt(scroll, nullptr);
        if (first >= 0) {
            y -= scroll - m_rows.topOf((unsigned int)first);
            for (unsigned int row = (unsigned int)first; row < m_rows.size() && y < area.bottom;
                 ++row) {
                // A copy is used, because setHeight below changes the stored entry while this loop
                // still needs the old values.
                RowEntry const entry = m_rows.at(row);
                int band = (int)entry.height + entry.headingHeight;
                Rect r(area.left, y, area.right, y + band);
                // Rows outside the clip region are skipped, but their stored band still advances
                // y.
                if (dc->isRectVisible(r)) {
                    int used = paintRow(dc, r, row, firstColumn, firstColumnX, false);
                    // When the painted height differs from the stored band, the new height
                    // (without the heading) is stored. For example, a band of 20 with no heading
                    // painted as 40 adds 20 to grown and stores 40. A result of 0 (no source or
                    // object), or one not above the heading, is ignored.
                    if (used != band && used > entry.headingHeight) {
                        grown += used - band;
                        m_rows.setHeight(row, (unsigned int)(used - entry.headingHeight));
                        band = used;
                    }
                }
                y += band;
            }
        }
    }
    // Space below the last row is filled with the window color, so the buffer shows no leftover
    // pixels.
    if (y < area.bottom)
        dc->fillRect(Rect(area.left, y, area.right, area.bottom), solid(SysColor(COLOR_WINDOW)));
    dc->restore(state);
    paintHint(dc);
    // Rows that grew push the rows below them down, so the strip they now reach is invalidated for
    // another pass and the scroll bars are refreshed.
    if (grown > 0) {
        invalidate(Rect(area.left, y, area.right, y + grown), false);
        updateScrollBars(true);
    }
    // The focus frame shows while the table or its find edit has focus. When the content is wider
    // than the area, the frame spans the whole content, offset by the horizontal scroll. It uses
    // the loaded pattern brush if there is one, and the standard focus rectangle otherwise.
    bool focused = hasFocus() || (m_findEdit && m_findEdit->hasFocus());
    if (focused && m_sel.cursorRow >= 0) {
        Rect r = rowRect((unsigned int)m_sel.cursorRow);
        if (!isEmpty(r)) {
            r.left += area.left;
            r.right += area.left;
            int content = contentWidth();
            if (content > area.width()) {
                r.left = area.left - sx;
                r.right = area.left + content - sx;
            }
            r.left += 1;
            if (tableResources().focusBrush)
                dc->frameRect(r, tableResources().focusBrush);
            else
                dc->drawFocusRect(r);
        }
    }
    // Two insertion marks may show: one for a drop and one for reordering.
    if (m_drop.dropIndex >= 0)
        paintInsertMark(dc, m_drop.dropIndex);
    if (m_order.insertIndex >= 0)
        paintInsertMark(dc, m_order.insertIndex);
    // Shown lightweight children are painted into the same buffer after the table, so they appear
    // above the rows.
    for (IWindow* c = getChild(nullptr); c; c = getChild(c))
        if (c->isLightweight() && c->isShown())
            c->paintAll(dc);
    paintBorder(dc);
}

void TableWindow::paintBorder(IDC* dc) {
    // The left and top edges are always drawn. The right and bottom edges are drawn only where no
    // scroll bar stands. When both bars show, the corner between them is filled and given its
    // outer edges.
    Rect client = getClientAreaBounds();
    Color shadow = SysColor(COLOR_BTNSHADOW);
    bool vVisible = m_vScroll->isVisible(), hVisible = m_hScroll->isVisible();
    line(dc, shadow, 0, m_headerTop, 0, client.bottom);
    line(dc, shadow, 0, m_headerTop, client.right, m_headerTop);
    if (!vVisible)
        line(dc, shadow, client.right - 1, m_headerTop, client.right - 1, client.bottom);
    if (!hVisible)
        line(dc, shadow, 0, client.bottom - 1, client.right, client.bottom - 1);
    if (vVisible && hVisible) {
        Rect v = m_vScroll->getBounds(), h = m_hScroll->getBounds();
        Rect corner(v.left, h.top, v.right, h.bottom);
        dc->fillRect(corner, solid(SysColor(COLOR_BTNFACE)));
        line(dc, shadow, corner.left, corner.bottom - 1, corner.right, corner.bottom - 1);
        line(dc, shadow, corner.right - 1, corner.top, corner.right - 1, corner.bottom);
    }
}

void TableWindow::paintHeader(IDC* dc, Rect const& rect, unsigned int firstColumn) {
    // In detail mode only columns before FIRST_OWNER_ENTRY get header cells. A pressed column is
    // filled darker. Column 0 in strict-order mode gets light lines on its bottom and right, so it
    // looks sunken. Every other column gets light lines on its top and left, with a shadow line on
    // the right of each column.
    dc->fillRect(rect, solid(SysColor(COLOR_BTNFACE)));
    unsigned int last = m_detailMode ? FIRST_OWNER_ENTRY : m_columns.size();
    Color shadow = SysColor(COLOR_BTNSHADOW), light = SysColor(COLOR_BTNHIGHLIGHT);
    line(dc, shadow, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
    line(dc, shadow, rect.left - 1, rect.top, rect.left - 1, rect.bottom);
    // In strict order with column 0 hidden, a light line still marks the header's left edge.
    if (m_strictOrder && !m_columns[0]->visible)
        line(dc, light, rect.left, rect.top, rect.left, rect.bottom - 1);
    dc->selectFont(getDefaultGUIFont());
    dc->setTextColor(SysColor(COLOR_BTNTEXT));
    dc->setBkMode(TRANSPARENT);
    // The height of "W" in the GUI font is used to center every title vertically.
    int textH = dc->getTextSize("W").y;
    int textTop = rect.top + (rect.height() - textH) / 2;
    int x = rect.left;
    for (unsigned int i = firstColumn; i < last && i < m_columns.size(); ++i) {
        ColumnEntry* entry = m_columns[i];
        if (!entry->visible)
            continue;
        int w = entry->widthPx;
        if ((int)i == m_pressedHeaderColumn) {
            dc->fillRect(Rect(x, rect.top, x + w - 1, rect.bottom - 1),
                         solid(SysColor(COLOR_BTNFACE).brightness(87)));
        } else if (i == 0 && m_strictOrder) {
            line(dc, light, x, rect.bottom - 2, x + w - 1, rect.bottom - 2);
            line(dc, light, x + w - 2, rect.top, x + w - 2, rect.bottom - 1);
        } else {
            line(dc, light, x, rect.top, x + w - 1, rect.top);
            line(dc, light, x, rect.top, x, rect.bottom - 1);
        }
        line(dc, shadow, x + w - 1, rect.top, x + w - 1, rect.bottom - 1);
        // keep is the space kept free at a column's right edge: 4 pixels, or 16 when a sort arrow
        // is drawn there.
        int keep = 4;
        // Arrows show only outside strict order, for the first two sort keys, and in columns at
        // least one em wide.
        if (!m_strictOrder && !m_sortKeys.empty() && w >= emsToPixels(1.0f)) {
            for (unsigned int k = 0; k < 2 && k < m_sortKeys.size(); ++k) {
                if (m_sortKeys[k].entry.get() != entry)
                    continue;
                IIcon* icon =
                    tableResources().sortArrows[k * 2 + (m_sortKeys[k].descending ? 1 : 0)];
                int size = dpiScale(16);
                if (icon)
                    dc->drawIcon(x + w + 1 - size, rect.top + (rect.height() - size) / 2, icon,
                                 size);
                keep = 16;
            }
        }
        dc->setTextColor(SysColor(COLOR_BTNTEXT));
        // Column 0's title is centered in the room left after keep. For example, width 60 and keep
        // 4 give room 56; a title 20 pixels wide then starts 18 pixels in. Other titles are
        // left-aligned with any unit in parentheses, as in "Mass (kg)", and titles starting with
        // '_' are not drawn.
        if (i == 0) {
            int room = w - keep;
            int tw = dc->getTextSize(entry->title).x;
            dc->drawText(x + (room > tw ? (room - tw) / 2 : 0), textTop, entry->title,
                         room > 0 ? room : 0, true, true);
        } else if (!entry->title.empty() && entry->title[0] != '_') {
            string text = entry->title;
            if (!entry->unit.empty()) {
                text.append(" (");
                text.append(entry->unit);
                text.append(")");
            }
            if (w - 2 - keep > 0)
                dc->drawText(x + 2, textTop, text, w - 2 - keep, true, true);
        }
        x += w;
    }
    // Past the last column, the rest of the header strip gets the same raised edge as an empty
    // column.
    if (x < rect.right) {
        line(dc, light, x, rect.top, rect.right, rect.top);
        line(dc, light, x, rect.top, x, rect.bottom - 1);
    }
}

int TableWindow::paintRow(IDC* dc, Rect const& rect, unsigned int row, unsigned int firstColumn,
                          int firstColumnX, bool dragImage) {
    // Returns the pixels the row used, including its heading, or 0 when there is no source or
    // object. The drop-target row takes the dimmed selection color before the selection is
    // checked. In a drag image, selected rows are dimmed too.
    IMapModel* source = getSource();
    RowEntry const& entry = m_rows.at(row);
    if (!source || !entry.object)
        return 0;
    Color background = SysColor(COLOR_WINDOW);
    if ((int)row == m_drop.dropRow)
        background = SELECTED.brightness(80);
    else if (m_sel.isSelected(row))
        background = dragImage ? SELECTED.brightness(80) : SELECTED;
    Reference<IBrush> brush(solid(background));
    Rect r = rect;
    int used = 0;
    // A category heading fills the top of the band, and the row's own lines start below it.
    if (entry.headingHeight != 0) {
        Rect band(r.left, r.top, r.right, r.top + entry.headingHeight);
        paintHeading(dc, band, entry.object, firstColumnX, row == 0);
        r.top += entry.headingHeight;
        used += entry.headingHeight;
    }
    RowLook look;
    // The source gives the row's text color and icon, which apply to both modes.
    source->getRowLook(entry.object, look);
    dc->selectFont(getDefaultGUIFont());
    dc->setTextColor(look.color);
    dc->setBkMode(TRANSPARENT);
    if (m_detailMode)
        used += paintDetailRow(dc, r, row, entry.object, firstColumnX, look, background, brush);
    else
        used += paintColumnRow(dc, r, row, entry.object, firstColumn, firstColumnX, look,
                               background, brush);
    return used;
}

int TableWindow::paintColumnRow(IDC* dc, Rect rect, unsigned int row, IObject* object,
                                unsigned int firstColumn, int firstColumnX, RowLook const& look,
                                Color background, IBrush* brush) {
    // Comment and error lines come first, and the cell line sits below them; the total returned is
    // those lines plus one row height.
    int lines = paintRowLines(dc, rect, object, firstColumnX, look.color, background, brush,
                              m_sel.isMarked(row));
    rect.top += lines;
    int sx = scrollX();
    // This equals rect.left minus the hidden part of the first column, since firstColumnX is sx
    // less that part.
    int x = rect.left + firstColumnX - sx;
    unsigned int key = m_rows.keyAt(row);
    Color grid = SysColor(COLOR_3DLIGHT);
    vector<int> gridX;
    for (unsigned int i = firstColumn; i < m_columns.size(); ++i) {
        ColumnEntry* entry = m_columns[i];
        if (!entry->visible)
            continue;
        int w = entry->widthPx;
        // Columns starting at or past the right edge are not drawn, which ends the loop early on
        // wide tables.
        if (x >= rect.right)
            break;
        // The cell ends one pixel short of the row height, which leaves room for the horizontal
        // grid line drawn after the loop.
        Rect cell(x, rect.top, x + w, rect.top + m_rowHeight - 1);
        dc->fillRect(cell, brush);
        Rect textRect(cell.left + 2, cell.top, cell.right - 3, cell.bottom);
        // The owner column is indented per row and then, if there is room, gets the row icon, with
        // the text moving right past it.
        if (i == FIRST_OWNER_ENTRY)
            textRect.left += indentOf(row);
        if (i == FIRST_OWNER_ENTRY && look.icon) {
            int size = dpiScale(16);
            if (textRect.width() >= size) {
                int top = cell.top + (m_rowHeight - size) / 2 - 1;
                if (look.plainIcon)
                    dc->drawIcon(textRect.left, top, look.icon, size);
                else
                    dc->drawIconVariant(textRect.left, top, look.icon, size);
                textRect.left += size;
            }
        }
        IObject* value = valueFor(entry->sourceIndex, object, key);
        if (value && entry->column) {
            // On the first paint of a column that has a value, the column is asked for a notifier;
            // while the table is listening, m_invalidateListener is added to it.
            if (!entry->notifierFetched) {
                Notifier* notifier = entry->fetchNotifier(value);
                if (notifier && m_listening)
                    notifier->add(m_invalidateListener);
            }
            if (textRect.width() > 0)
                entry->paint(dc, value, textRect, background, m_find.text(), false);
        }
        // Grid positions are gathered and drawn after all cells, so the cell fills cannot cover
        // them.
        gridX.push_back(x + w - 1);
        x += w;
    }
    if (x < rect.right)
        dc->fillRect(Rect(x, rect.top, rect.right, rect.top + m_rowHeight), brush);
    dc->selectPen(Reference<IPen>(createPen(grid)));
    for (int gx : gridX)
        dc->drawLine(gx, rect.top, gx, rect.top + m_rowHeight);
    dc->drawLine(rect.left, rect.top + m_rowHeight - 1, rect.right, rect.top + m_rowHeight - 1);
    return lines + m_rowHeight;
}

int TableWindow::paintDetailRow(IDC* dc, Rect rect, unsigned int row, IObject* object,
                                int firstColumnX, RowLook const& look, Color background,
                                IBrush* brush) {
    // The first two columns are drawn as cells on the first line. Then come the comment and error
    // lines, then name:value pairs, m_detailPerLine to a line, using the widths of columns 2 and
    // 3. Every new line is filled with the row brush first. For example, with 2 per line, 5 fields
    // and no comment or errors, the height is 3 rows; a comment plus one error make it 5.
    int left = rect.left - firstColumnX;
    int lineTop = rect.top;
    unsigned int key = m_rows.keyAt(row);
    dc->fillRect(Rect(rect.left, lineTop, rect.right, lineTop + m_rowHeight), brush);
    int x = left;
    Color grid = SysColor(COLOR_3DLIGHT);
    for (unsigned int i = 0; i < 2; ++i) {
        ColumnEntry* entry = m_columns[i];
        if (!entry->visible)
            continue;
        Rect cell(x, lineTop, x + entry->widthPx - 5, lineTop + m_rowHeight - 1);
        if (entry->column)
            entry->paint(dc, object, cell, background, string(), false);
        line(dc, grid, x + entry->widthPx - 1, lineTop, x + entry->widthPx - 1,
             lineTop + m_rowHeight);
        x += entry->widthPx;
    }
    int lineStart = x;
    int nameWidth = m_columns[2]->widthPx, valueWidth = m_columns[3]->widthPx;
    unsigned int slot = 0;
    // A per-line count of 0 is treated as 1, so wrapping still happens.
    unsigned int perLine = m_detailPerLine ? m_detailPerLine : 1;
    IObject* value = nullptr;
    // The sentinel makes the first field fetch its value; later fields with the same sourceIndex
    // reuse it.
    unsigned int lastSource = 0xFFFFFFFFu;
    int iconShift = 0;
    dc->setTextColor(look.color);
    // Moves to the next line: the line is filled with the row brush, and drawing starts again at
    // lineStart with the slot count reset.
    auto newLine = [&]() {
        lineTop += m_rowHeight;
        dc->fillRect(Rect(rect.left, lineTop, rect.right, lineTop + m_rowHeight), brush);
        x = lineStart;
        slot = 0;
    };
    for (unsigned int i = FIRST_OWNER_ENTRY; i < m_columns.size(); ++i) {
        ColumnEntry* entry = m_columns[i];
        if (i == FIRST_OWNER_ENTRY) {
            string comment = m_inlineComments ? string() : commentOf(object);
            vector<string> texts;
            if (!comment.empty()) {
                string text(";;; ");
                text.append(comment);
                texts.push_back(text);
            }
            vector<string> errors;
            errorLinesOf(object, errors);
            unsigned int firstError = texts.size();
            for (string const& e : errors) {
                string text("--- ");
                text.append(e);
                texts.push_back(text);
            }
            // The comment continues the first line; each error line takes the
            // next one; the fields start on a line of their own after them.
            for (unsigned int t = 0; t < texts.size(); ++t) {
                if (t > 0)
                    newLine();
                dc->setTextColor(t >= firstError ? Color(255, 0, 0) : look.color);
                // Lines below the view are still counted in the height but not drawn.
                if (lineTop < rowArea().bottom)
                    dc->drawText(x, lineTop, texts[t], rect.right - 2 - x, true, true);
            }
            dc->setTextColor(look.color);
            if (!texts.empty())
                newLine();
            // The icon goes at the start of the first field line, only when it is narrower than
            // the name column; iconShift moves only the first name right and is then cleared.
            if (look.icon) {
                int size = dpiScale(16);
                if (size < nameWidth) {
                    int top = lineTop + (m_rowHeight - size) / 2 - 1;
                    if (look.plainIcon)
                        dc->drawIcon(x, top, look.icon, size);
                    else
                        dc->drawIconVariant(x, top, look.icon, size);
                    iconShift = size;
                }
            }
        }
        // The last column is the comment column. It is drawn as a field only with inline comments;
        // otherwise it has already been shown as the ";;; " line.
        bool isComment = i + 1 == m_columns.size();
        if (!entry->column || (isComment && !m_inlineComments))
            continue;
        if (entry->sourceIndex != lastSource) {
            lastSource = entry->sourceIndex;
            value = valueFor(lastSource, object, key);
        }
        // Fields with no value, or whose column reports no value, take no slot.
        if (!value || !entry->column->hasValue(value))
            continue;
        if (slot == perLine)
            newLine();
        string name = entry->title;
        name.append(":");
        dc->setTextColor(look.color.brightness(130));
        // The name gets the name-column width less 10 and any icon shift, but at least 1 pixel.
        int nameW = nameWidth - 10 - iconShift;
        dc->drawText(x + iconShift, lineTop, name, nameW > 1 ? nameW : 1, true, true);
        dc->setTextColor(look.color);
        iconShift = 0;
        if (valueWidth > 8) {
            Rect valueRect(x + nameWidth, lineTop, x + nameWidth + valueWidth - 8,
                           lineTop + m_rowHeight - 1);
            entry->paint(dc, value, valueRect, background, m_find.text(), true);
        }
        x += nameWidth + valueWidth;
        ++slot;
    }
    // The height runs from the row top to the bottom of the last line, and the closing grid line
    // is drawn on its last pixel.
    int height = lineTop + m_rowHeight - rect.top;
    line(dc, grid, rect.left, rect.top + height - 1, rect.right, rect.top + height - 1);
    return height;
}

void TableWindow::paintHeading(IDC* dc, Rect const& band, IObject* object, int firstColumnX,
                               bool first) {
    // When the content is wider than the band, the rule and label span the whole content, offset
    // by firstColumnX, so they scroll with the columns.
    dc->fillRect(band, solid(SysColor(COLOR_WINDOW)));
    Rect b = band;
    int content = contentWidth();
    if (content > band.width()) {
        b.left = band.left - firstColumnX;
        b.right = b.left + content;
    }
    string label;
    // The label is the primary sort column's category name for this row's value; without such a
    // column or value, only the rule is drawn.
    ColumnEntry* entry = primarySortColumn();
    if (entry && entry->column) {
        unsigned int key = getSource()->getID(object);
        IObject* value = valueFor(entry->sourceIndex, object, key);
        if (value)
            label = entry->column->getCategoryName(value);
    }
    if (!label.empty()) {
        // The padding spaces are drawn on an opaque background, so the rule line stops a space
        // short on each side of the label; for example "Metals" becomes " Metals ".
        string spaced(" ");
        spaced.append(label);
        spaced.append(" ");
        label = spaced;
    }
    // The first row's heading sits higher, 2 pixels from the band top instead of 5.
    int e = first ? 2 : 5;
    Color shadow = SysColor(COLOR_BTNSHADOW);
    line(dc, shadow.brightness(70), b.left + 2, band.top + e + 7, b.right - 4, band.top + e + 7);
    line(dc, shadow, b.left + 2, band.top + e + 8, b.right - 4, band.top + e + 8);
    if (!label.empty()) {
        dc->selectFont(tableResources().headingFont);
        dc->setTextColor(Color(0, 0, 0));
        dc->setBkColor(SysColor(COLOR_WINDOW));
        dc->setBkMode(OPAQUE);
        dc->drawText(b.left + 16, band.top + e, label, b.width() - 32, true, true);
        dc->setBkMode(TRANSPARENT);
        dc->selectFont(getDefaultGUIFont());
    }
    line(dc, SysColor(COLOR_3DLIGHT), b.left, band.bottom - 1, b.right, band.bottom - 1);
}

int TableWindow::paintTextLine(IDC* dc, Rect const& rect, string const& text,
                               string const& highlight, int firstColumnX, Color background,
                               IBrush* brush) {
    // Paints one line as wide as the row. The text starts 1.2 em in, minus firstColumnX so it
    // scrolls with the columns, and any highlight is passed to drawCellText. Returns one row
    // height.
    Rect lineRect(rect.left, rect.top, rect.right, rect.top + m_rowHeight);
    dc->fillRect(lineRect, brush);
    Rect textRect(lineRect.left + emsToPixels(1.2f) - firstColumnX, lineRect.top,
                  lineRect.right - emsToPixels(0.1f) - 1, lineRect.bottom - 1);
    drawCellText(dc, text, textRect, background, highlight, true);
    line(dc, SysColor(COLOR_3DLIGHT), lineRect.left, lineRect.top + m_rowHeight - 1, lineRect.right,
         lineRect.top + m_rowHeight - 1);
    return m_rowHeight;
}

int TableWindow::paintRowLines(IDC* dc, Rect const& rect, IObject* object, int firstColumnX,
                               Color textColor, Color background, IBrush* brush,
                               bool commentMarked) {
    // Returns the combined height of the comment line (left out when comments are inline) and one
    // red line for each error message.
    int used = 0;
    Rect r = rect;
    if (!m_inlineComments) {
        string comment = commentOf(object);
        if (!comment.empty()) {
            string text(";;; ");
            text.append(comment);
            // A marked comment line shows as selected, whatever its row.
            Color lineBackground = commentMarked ? SELECTED : background;
            // A brush of the selection color is made only for a marked line; otherwise the
            // Reference stays empty and the row's brush is used.
            Reference<IBrush> marked(commentMarked ? solid(SELECTED) : nullptr);
            used += paintTextLine(dc, r, text, m_find.text(), firstColumnX, lineBackground,
                                  commentMarked ? marked.get() : brush);
            r.top = rect.top + used;
        }
    }
    vector<string> errors;
    errorLinesOf(object, errors);
    for (string const& e : errors) {
        // Lines past the bottom of the view are counted, not drawn.
        if (r.top >= rowArea().bottom) {
            used += m_rowHeight;
            continue;
        }
        string text("--- ");
        text.append(e);
        dc->setTextColor(Color(255, 0, 0));
        used += paintTextLine(dc, r, text, string(), firstColumnX, background, brush);
        // The caller's text color is restored after each red error line.
        dc->setTextColor(textColor);
        r.top = rect.top + used;
    }
    return used;
}

void TableWindow::paintHint(IDC* dc) {
    // The source's status text is shown only when the table has no rows. It is drawn in red,
    // centered and word-wrapped, starting a third of the way down the row area.
    IMapModel* source = getSource();
    bool showLink = false;
    string hint = source ? source->getStatus(&showLink) : string();
    bool linkVisible = !hint.empty() && showLink && m_rows.empty();
    if (m_rows.empty() && source && !hint.empty()) {
        Rect area = rowArea();
        Rect r(area.left, area.top + area.height() / 3, area.right, area.bottom);
        dc->selectFont(getDefaultGUIFont());
        dc->setTextColor(Color(255, 0, 0));
        dc->setBkMode(TRANSPARENT);
        RECT rc = {r.left, r.top, r.right, r.bottom};
        // DrawTextExA returns the height of the wrapped text, and the link is placed right below
        // it.
        int textHeight = DrawTextExA(dc->getHandle(), const_cast<char*>(hint.c_str()),
                                     (int)hint.size(), &rc, DT_CENTER | DT_WORDBREAK, nullptr);
        if (linkVisible) {
            Point size = m_showAllLink->computeSize(-1, -1);
            Rect link(Point(r.left + (r.width() - size.x) / 2, r.top + textHeight),
                      Point(size.x, size.y + 1));
            // Bounds and visibility are set only when they differ from the current ones.
            if (!(m_showAllLink->getBounds() == link))
                m_showAllLink->setBounds(nullptr, link, 0);
        }
    }
    if (m_showAllLink->isVisible() != linkVisible)
        m_showAllLink->setVisible(linkVisible);
}

// --- menu button, tooltips, cursor --------------------------------------------

void TableWindow::paintMenuButton(IDC* dc, Rect const& r, bool pressed) {
    // A pressed button is filled darker and loses its highlight edges. Four shadow lines always
    // frame it, and the menu icon is centered when loaded.
    Color face = SysColor(COLOR_BTNFACE);
    dc->fillRect(r, solid(pressed ? face.brightness(87) : face));
    if (!pressed) {
        line(dc, SysColor(COLOR_BTNHIGHLIGHT), r.left + 1, r.top + 1, r.right - 1, r.top + 1);
        line(dc, SysColor(COLOR_BTNHIGHLIGHT), r.left + 1, r.top + 1, r.left + 1, r.bottom - 1);
    }
    Color shadow = SysColor(COLOR_BTNSHADOW);
    line(dc, shadow, r.right - 1, r.top, r.right - 1, r.bottom);
    line(dc, shadow, r.left, r.top, r.left, r.bottom);
    line(dc, shadow, r.left, r.top, r.right, r.top);
    line(dc, shadow, r.left, r.bottom - 1, r.right, r.bottom - 1);
    int size = dpiScale(16);
    if (IIcon* icon = tableResources().menuIcon)
        dc->drawIcon(r.left + (r.width() - size) / 2, r.top + (r.height() - size) / 2, icon, size);
}

void TableMenuButton::paint(IDC* dc) {
    // The owning table draws the button, so its look matches the table header.
    m_table->paintMenuButton(dc, getBounds(), m_pressed);
}

IWindow* TableWindow::getTooltipWindow(Point const& p) {
    // Over the header, column 0 explains the mode it toggles. Another column shows its title only
    // when the title is wider than the room painting left it. Room is the width less 16 when it is
    // a sort key wider than 20, and less 4 otherwise; for example, 60 - 16 = 44.
    Rect area = rowArea();
    if (p.y >= m_headerTop && p.y < m_headerTop + m_headerHeight) {
        int column = headerColumnAt(p);
        if (column < 0)
            return nullptr;
        if (column == 0)
            return createTooltip(m_strictOrder ? "press to active sorting mode"
                                               : "press to active strict ordering mode");
        ColumnEntry* entry = m_columns[(unsigned int)column];
        Reference<IDC> dc(createWindowDC(this));
        if (!dc)
            return nullptr;
        dc->selectFont(getDefaultGUIFont());
        bool sortKey = false;
        for (unsigned int k = 0; k < 2 && k < m_sortKeys.size(); ++k)
            sortKey = sortKey || m_sortKeys[k].entry.get() == entry;
        int room = entry->widthPx - (entry->widthPx > 20 && sortKey ? 16 : 4);
        if (dc->getTextSize(entry->title).x > room)
            return createTooltip(entry->title);
        return nullptr;
    }
    // Over a cell, the column builds the tooltip from the row's value and the cell's text
    // rectangle. Points outside the row area, or on a heading, give none.
    int column = columnAt(p);
    int row = rowAt(p);
    if (column < 0 || row < 0 || !area.includes(p))
        return nullptr;
    ColumnEntry* entry = m_columns[(unsigned int)column];
    IObject* object = m_rows.at((unsigned int)row).object;
    if (!object || !entry->column)
        return nullptr;
    IObject* value = valueFor(entry->sourceIndex, object, m_rows.keyAt((unsigned int)row));
    if (!value)
        return nullptr;
    Rect r = rowRect((unsigned int)row);
    int left =
        area.left + tablegeom::columnLeft(columnSpans(false), (unsigned int)column, scrollX());
    // Measured up from the row's bottom, this hits the cell line below any comment or error lines.
    // The 2 and 3 pixel insets match paintColumnRow's text rectangle.
    Rect textRect(left + 2, r.bottom - m_rowHeight, left + entry->widthPx - 3, r.bottom - 1);
    if (column == (int)FIRST_OWNER_ENTRY) {
        RowLook look;
        getSource()->getRowLook(object, look);
        if (look.icon)
            textRect.left += 16;
    }
    Reference<IDC> dc(createWindowDC(this));
    if (!dc)
        return nullptr;
    dc->selectFont(getDefaultGUIFont());
    return entry->column->getTooltip(static_cast<IWindow*>(this), dc, value, p, textRect);
}

CursorHandle TableWindow::getCursor(Point const& p) {
    TableResources& r = tableResources();
    // The resize cursor shows during a resize and over a resize edge. The drag cursor shows while
    // reordering, if it was loaded. The arrow shows otherwise.
    if (m_resizeLastX != NO_RESIZE || resizeEdgeAt(p) >= 0)
        return r.resizeCursor;
    if (m_order.insertIndex >= 0 && r.dragCursor)
        return r.dragCursor->getHandle();
    return r.arrowCursor;
}
