// The table's clipboard and drag and drop: the owner's copy and paste hooks,
// copy and paste through the clipboard, the OLE drag of the selected rows
// with its drag image, and the drop-target side (the effect, the drop marks,
// auto-scroll while a drag rests near an edge, the drop itself and the move
// listener of strict order). The table is its own drop target's paste hooks:
// with the owner's paste hooks they decide; without them, in strict order,
// only rows dragged within this table may be dropped, and the owner's move
// listener does the move.
#include <windows.h>

#include "widgets/table_window.h"

#include "base/stream.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "widgets/table_geometry.h"

namespace {

// A press point counts only when it is neither NO_PRESS (compared by x alone) nor (-1, -1).
bool hasPress(Point const& p) {
    return p.x != NO_PRESS.x && !(p.x == -1 && p.y == -1);
}

} // namespace

// --- hooks, clipboard and registration -------------------------------------------

void TableWindow::setCopyHooks(ICopyHooks* hooks) {
    m_drop.copyHooks = hooks;
}

void TableWindow::setPasteHooks(IPasteHooks* hooks) {
    m_drop.pasteHooks = hooks;
    // Registration waits for a realized window and stays off in strict order. The table itself is
    // what registers, so null hooks still register.
    if (!m_strictOrder && isRealized())
        registerAsDropTarget();
}

void TableWindow::copy() {
    if (m_drop.copyHooks)
        copyToClipboard(static_cast<Table*>(this), m_drop.copyHooks);
}

void TableWindow::paste() {
    if (m_drop.pasteHooks)
        pasteFromClipboard(static_cast<Table*>(this), m_drop.pasteHooks);
}

void TableWindow::registerAsDropTarget() {
    // The flag keeps the result, so a failed registration leaves it false and a later call tries
    // again; unregistering clears it either way.
    if (!m_drop.registered)
        m_drop.registered =
            registerDropTarget(static_cast<Table*>(this), static_cast<IPasteHooks*>(this));
}

void TableWindow::unregisterAsDropTarget() {
    if (m_drop.registered)
        unregisterDropTarget(static_cast<Table*>(this));
    m_drop.registered = false;
}

// --- the OLE drag of rows --------------------------------------------------------

bool TableWindow::dragRowsOut(int keys, Point const& p) {
    // False leaves the move to the caller: there are no copy hooks, no capture, no held left
    // button, no anchor row or no recorded press.
    if (!m_drop.copyHooks || !hasCapturedCursor() || !(keys & MK_LBUTTON) || m_sel.anchorRow < 0 ||
        !hasPress(m_pressPoint))
        return false;
    // Within the system drag threshold of the press, the move is swallowed without starting a
    // drag.
    if (abs(p.x - m_pressPoint.x) <= GetSystemMetrics(SM_CXDRAG) &&
        abs(p.y - m_pressPoint.y) <= GetSystemMetrics(SM_CYDRAG))
        return true;
    // Capture and the press point are dropped first so that later moves do not start another drag.
    // The references keep the hooks and the table alive while doDragging runs.
    releaseCursor();
    m_pressPoint = NO_PRESS;
    Reference<ICopyHooks> hooks(m_drop.copyHooks);
    Reference<IWindow> self(this);
    doDragging(static_cast<Table*>(this), hooks, p);
    return true;
}

bool TableWindow::createDragImage(IDragContext* context, Point const& p) {
    if (!context || m_rows.empty())
        return false;
    Rect area = rowArea();
    int scroll = getScrollPosition();
    // These are the rows showing between the scroll position and the bottom of the row area below
    // the header; a bottom past the rows clamps to the last row.
    int first = m_rows.rowAt(scroll, nullptr);
    int last = m_rows.rowAt(scroll + area.height() - m_headerHeight, nullptr);
    if (first < 0)
        return false;
    if (last < 0 || last >= (int)m_rows.size())
        last = (int)m_rows.size() - 1;
    // The range is trimmed to the first and last selected rows on screen; with none selected
    // there, there is no image.
    while (first <= last && !m_sel.isSelected((unsigned int)first))
        ++first;
    while (last >= first && !m_sel.isSelected((unsigned int)last))
        --last;
    if (first > last)
        return false;
    auto band = [this](unsigned int row) {
        return (int)m_rows.at(row).height + m_rows.at(row).headingHeight;
    };
    int firstY = m_rows.topOf((unsigned int)first);
    // The image reaches at most 200 pixels right of the pointer and has a 7-pixel top margin, so
    // its height spans the first row's top to the last row's bottom plus 7.
    int width = area.width() < p.x + 200 ? area.width() : p.x + 200;
    int height = m_rows.topOf((unsigned int)last) - firstY + band((unsigned int)last) + 7;
    // This is the pointer's place inside the image: its y less the first row's window top (header
    // top plus header height plus content top less scroll), moved up by the 7-pixel margin.
    Point offset(p.x, p.y - (m_headerTop + firstY - scroll - 7 + m_headerHeight));
    Reference<IDC> dc(
        context->beginDragImage(Rect(0, 0, width, height), offset, SysColor(COLOR_WINDOW)));
    if (!dc)
        return false;
    Reference<IBrush> background(createSolidBrush(SysColor(COLOR_WINDOW)));
    dc->fillRect(Rect(0, 0, width, height), background);
    unsigned int firstColumn = 0;
    int hidden = 0;
    int sx = scrollX();
    // The first column visible at the horizontal scroll, and the pixels of it scrolled away, give
    // paintRow its start and offset.
    tablegeom::firstColumnAt(columnSpans(m_detailMode), sx, &firstColumn, &hidden);
    int y = 7;
    for (int row = first; row <= last; ++row) {
        // Unselected rows in the range are skipped, so the selected ones stack from y = 7 without
        // gaps.
        if (!m_sel.isSelected((unsigned int)row))
            continue;
        int h = band((unsigned int)row);
        paintRow(dc, Rect(0, y, width, y + h), (unsigned int)row, firstColumn, sx - hidden, true);
        y += h;
    }
    return true;
}

// --- the drop target ---------------------------------------------------------------

bool TableWindow::setDropMarks(int dropRow, int dropIndex) {
    // An unchanged pair repaints nothing and answers false; dragOver uses the answer to decide
    // whether to update.
    if (dropRow == m_drop.dropRow && dropIndex == m_drop.dropIndex)
        return false;
    invalidateDropMarks();
    m_drop.dropRow = dropRow;
    m_drop.dropIndex = dropIndex;
    invalidateDropMarks();
    return true;
}

void TableWindow::invalidateDropMarks() {
    Rect area = rowArea();
    if (m_drop.dropRow >= 0) {
        Rect r = rowRect((unsigned int)m_drop.dropRow);
        if (!r.isEmpty())
            invalidate(Rect(area.left, r.top, area.right, r.bottom), false);
    }
    Rect mark = insertMarkRect(m_drop.dropIndex);
    if (!mark.isEmpty())
        invalidate(mark, false);
}

Rect TableWindow::insertMarkRect(int index) {
    // Index size means after the last row, which takes the last row's rect moved down by its own
    // height. The mark is a 6-pixel strip centred on the row's top edge.
    if (index < 0 || m_rows.empty() || index > (int)m_rows.size())
        return Rect();
    bool end = index == (int)m_rows.size();
    unsigned int row = end ? m_rows.size() - 1 : (unsigned int)index;
    Rect r = rowRect(row);
    if (r.isEmpty())
        return Rect();
    if (end) {
        int h = r.height();
        r.top += h;
        r.bottom += h;
    }
    Rect area = rowArea();
    return Rect(area.left + r.left + 1, r.top - 3, area.left + r.right, r.top + 3);
}

void TableWindow::paintInsertMark(IDC* dc, int index) {
    Rect mark = insertMarkRect(index);
    if (mark.isEmpty() || !dc->isRectVisible(mark))
        return;
    Reference<IPen> pen(createPen(SysColor(COLOR_BTNSHADOW)));
    dc->selectPen(pen);
    // XOR drawing lets a second paint at the same place remove the mark; copy mode is restored
    // afterwards.
    dc->setROP2(R2_XORPEN);
    for (int dy = 1; dy <= 3; ++dy)
        dc->drawLine(mark.left, mark.top + dy, mark.right, mark.top + dy);
    dc->drawLine(mark.left, mark.top, mark.left, mark.bottom);
    dc->drawLine(mark.right - 1, mark.top, mark.right - 1, mark.bottom);
    dc->setROP2(R2_COPYPEN);
}

bool TableWindow::autoScrollDrag(Point const& p) {
    // Scrolling happens only while the pointer rests; any move resets the timer.
    if (p.x != m_drop.lastDragPoint.x || p.y != m_drop.lastDragPoint.y) {
        m_drop.lastDragPoint = p;
        m_drop.scrollTick = 0;
        return false;
    }
    int zone = tabledrop::scrollZone(p.y - m_headerTop, m_headerHeight, rowArea().height());
    if (zone == 0) {
        m_drop.scrollTick = 0;
        return false;
    }
    int position = getScrollPosition();
    if ((zone < 0 && position <= 0) ||
        (zone > 0 && position >= m_rows.totalHeight() - pageHeight()))
        return false;
    unsigned int now = GetTickCount();
    // The first rest in a zone starts the timer and the step count. After that, each 300 ms
    // scrolls zone x scrollStep pixels, with the steps counting up; the unsigned subtraction
    // survives the tick counter wrapping.
    if (m_drop.scrollTick == 0) {
        m_drop.scrollTick = now;
        m_drop.scrollSteps = 0;
        return false;
    }
    if (now - m_drop.scrollTick < 300)
        return false;
    m_drop.scrollTick = now;
    int step = tabledrop::scrollStep(m_drop.scrollSteps++);
    // The marks are cleared before scrolling because the rows under them move.
    setDropMarks(-1, -1);
    return scrollVertical(-1, zone * step, 0);
}

unsigned int TableWindow::dragOver(int, IDataObject* data, Point const& p) {
    bool scrolled = autoScrollDrag(p);
    unsigned int effect = 0;
    if (p.y >= m_headerTop + m_headerHeight) {
        if (m_drop.pasteHooks) {
            Reference<IPasteHooks> hooks(m_drop.pasteHooks);
            effect = hooks->canPaste(static_cast<Table*>(this), data, p);
        } else if (m_strictOrder && isLocalCopy(data)) {
            // In strict order a local drag may not drop onto its own selected rows; the row
            // DRAG_POINT_DROP below the pointer decides.
            int below = rowAt(Point(p.x, p.y + DRAG_POINT_DROP));
            effect = below >= 0 && m_sel.isSelected((unsigned int)below)
                         ? 0
                         : tabledrop::MARK_INSERT | tabledrop::EFFECT_MOVE;
        }
    }
    tabledrop::Marks marks = tabledrop::marksFor(
        effect, rowAt(p), rowAt(Point(p.x, p.y + DRAG_POINT_DROP)), m_rows.size());
    if (setDropMarks(marks.dropRow, marks.dropIndex) || scrolled)
        update();
    // Only the OLE effect bits go back; the mark bits served marksFor.
    return effect & tabledrop::EFFECT_MASK;
}

bool TableWindow::drop(int, IDataObject* data, Point const& p) {
    // Resetting the rest point makes the next drag's auto-scroll start afresh.
    m_drop.lastDragPoint = Point(-1, -1);
    setDropMarks(-1, -1);
    setCursorRow(rowAt(p), false);
    if (m_drop.pasteHooks) {
        Reference<IPasteHooks> hooks(m_drop.pasteHooks);
        return hooks->paste(static_cast<Table*>(this), data, p);
    }
    if (!m_strictOrder || !isLocalCopy(data))
        return false;
    // The target is the key of the row 8 pixels below the point, or -1. The move listener gets the
    // anchor row, the point and the target, and the drop counts as done even when no listener is
    // set.
    unsigned int target = keyAt(p, true);
    if (m_moveListener) {
        Reference<EventListener> listener(m_moveListener);
        Reference<IBase> event(makeTableEvent(m_sel.anchorRow, p, target, false));
        listener->onEvent(event);
    }
    return true;
}

void TableWindow::leaveDrag(IDataObject* data) {
    // This clears the rest point and the marks as drop does, repaints, and then passes the leave
    // to the owner's paste hooks.
    m_drop.lastDragPoint = Point(-1, -1);
    setDropMarks(-1, -1);
    update();
    if (m_drop.pasteHooks) {
        Reference<IPasteHooks> hooks(m_drop.pasteHooks);
        hooks->dragLeave(static_cast<Table*>(this), data);
    }
}
