// The combo box's drop-down list (see combo_list.h). Rows and scrolling come
// from ComboListRows; the list keeps the mouse capture while it is open, so
// every click arrives here, in the list's own client coordinates.
#include <windows.h>

#include "widgets/combo_list.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/enumeration.h"
#include "uik/gdi.h"
#include "widgets/combo_choices.h"
#include "widgets/combo_list_model.h"
#include "widgets/scroll_bar.h"
#include "widgets/self_hold.h"
#include "widgets/widget_metrics.h"

namespace {

// Fields shared across methods: m_values is the display order, m_selected the highlighted value,
// m_rows the scroll arithmetic. The scroll bar's position is the first shown row, and it is copied
// into m_rows before each use.
class ComboList : public IComboList {
public:
    ComboList(IComboListOwner* owner, IEnum* choices, unsigned int selected, bool sorted)
        : m_owner(owner), m_choices(choices), m_scrollBar(createScrollBar(true)),
          m_selected(selected), m_rowHeight(fontHeight(nullptr, getDefaultGUIFont())),
          m_sorted(sorted), m_pressedInList(false), m_scrolling(false),
          m_scrollListener(createMemberListener(this, &ComboList::onScroll)) {
        // Keeps the row height at least 1, so row positions in paint and pixel scrolling in
        // scrollBy always advance.
        if (m_rowHeight <= 0)
            m_rowHeight = 1;
        m_scrollBar->addListener(m_scrollListener);
        add(m_scrollBar);
    }

    // IComboList
    void fill() override;
    // Values not in the list are ignored, and the current highlight stays.
    void highlightValue(unsigned int value) override {
        int row = rowOf(value);
        if (row >= 0)
            highlightRow(row);
    }
    unsigned int highlighted() override { return m_selected; }

    // IWindow
    void realize(IWindow* parent) override {
        // The client height is only known once the window exists, so the scroll range is computed
        // here.
        createLightCanvas(parent, static_cast<int>(WS_POPUP), WS_EX_TOPMOST);
        updateScrollRange();
    }
    bool isTopWindow() override { return true; }
    // The list is a separate popup, so focus changes on it are passed to the combo's window, which
    // stays the focused widget.
    void onFocus() override { m_owner->comboWindow()->onFocus(); }
    void onFocusLost() override { m_owner->comboWindow()->onFocusLost(); }
    bool onMsg(unsigned int msg, WParam, LParam, LParam* result) override {
        // A click on the list must not take the activation (and with it the
        // focus) from the combo's window.
        if (msg == WM_MOUSEACTIVATE) {
            *result = MA_NOACTIVATE;
            return true;
        }
        return false;
    }
    // e is a tenth of an em; the border takes e + 1 pixels on each side, matching rowsArea. For
    // example, 30 rows of 16 pixels with e 1 count as 20 rows, giving 20*16+4 = 324; an offered
    // height of 200 then wins.
    Point computeSize(int width, int height) override {
        int e = emsToPixels(0.1f);
        int h = comboListHeight(static_cast<int>(m_values.size()), m_rowHeight, e, height);
        int w = width > 2 * (e + 1) ? width : 2 * (e + 1);
        return Point(w + m_scrollBar->computeSize(-1, h).x, h);
    }
    void layout() override {
        Rect c = getClientAreaBounds();
        int width = m_scrollBar->computeSize(-1, c.height()).x;
        // The bar sits on the right edge of the client area and stops one pixel short of its
        // bottom.
        m_scrollBar->setBounds(nullptr, Rect(c.right - width, c.top, c.right, c.bottom - 1), 0);
        // A new client height changes how many rows fit, so the range follows every layout.
        updateScrollRange();
    }
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override { return onLButtonDown(keys, pt); }
    bool onMouseMove(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    bool onMouseWheel(int, Point const&, int delta) override {
        scrollBy(m_rows.wheel(delta));
        return true;
    }

private:
    int rowOf(unsigned int value) const {
        for (unsigned int i = 0; i < m_values.size(); ++i) {
            if (m_values[i] == value)
                return static_cast<int>(i);
        }
        return -1;
    }
    int firstRow() { return m_scrollBar->getPosition(); }
    // The rows' area is the client area inset by the border. With the bar shown, it ends at the
    // bar, overlapping it by one pixel.
    Rect rowsArea() {
        int e = emsToPixels(0.1f);
        Rect r = getClientAreaBounds();
        r.narrow(Insets(e + 1, e + 1, e + 1, e + 1));
        if (m_scrollBar->isVisible())
            r.right -= m_scrollBar->getBounds().width() - 1;
        return r;
    }
    // When all rows fit, the bar gets an empty range.
    void updateScrollRange() {
        m_rows.setRows(static_cast<int>(m_values.size()));
        m_rows.setVisibleFromHeight(getClientAreaBounds().height(), m_rowHeight);
        if (m_rows.needsScrollBar())
            m_scrollBar->setRange(0, m_rows.rows() - 1, m_rows.visible(), true);
        else
            m_scrollBar->setRange(0, 0, 0, true);
    }
    void highlightRow(int row);
    void scrollBy(int rows);
    void onScroll(IBase* event);

    IComboListOwner* m_owner;
    Reference<IEnum> m_choices;
    Reference<IScrollBar> m_scrollBar;
    vector<unsigned int> m_values;
    unsigned int m_selected;
    int m_rowHeight;
    ComboListRows m_rows;
    bool m_sorted;
    bool m_pressedInList;
    bool m_scrolling;
    Reference<EventListener> m_scrollListener;
};

// The old order is kept so a highlighted value that vanished keeps its position. For example, with
// old [1,2,3], selected 3 and new [1,2], row 2 is taken from the old order, clamped to last 1, and
// value 2 is highlighted. With no such row, or no values, nothing is highlighted.
void ComboList::fill() {
    vector<unsigned int> old(m_values);
    comboDisplayOrder(m_choices, m_sorted, m_values);
    int row = rowOf(m_selected);
    if (row < 0) {
        for (unsigned int i = 0; i < old.size(); ++i) {
            if (old[i] == m_selected)
                row = static_cast<int>(i);
        }
    }
    if (old.size() != m_values.size() && isRealized())
        updateScrollRange();
    if (row >= 0 && !m_values.empty()) {
        int last = static_cast<int>(m_values.size()) - 1;
        highlightRow(row < last ? row : last);
    } else {
        m_selected = ComboNone;
        invalidate(false);
    }
}

// Precondition: row is within m_values. Before realization only the value changes; afterwards the
// list scrolls as little as needed. For example, with first 0 and 5 visible rows, row 7 makes 3
// the first row.
void ComboList::highlightRow(int row) {
    m_selected = m_values[static_cast<unsigned int>(row)];
    invalidate(false);
    if (!isRealized())
        return;
    m_rows.setFirst(firstRow());
    int first = m_rows.firstToShow(row);
    if (first != firstRow())
        m_scrollBar->setPosition(first);
}

// n is the clamped move. Moves under half a page shift the painted pixels of the rows' area and
// repaint only the exposed strip; larger ones repaint everything. A negative n moves the content
// down.
void ComboList::scrollBy(int rows) {
    m_rows.setFirst(firstRow());
    int n = m_rows.clampScroll(rows);
    if (n == 0)
        return;
    m_scrollBar->setPosition(firstRow() + n);
    int magnitude = n < 0 ? -n : n;
    if (magnitude < m_rows.visible() / 2)
        vScroll(-n * m_rowHeight, rowsArea(), SW_INVALIDATE);
    else
        invalidate(false);
}

void ComboList::onScroll(IBase* event) {
    IScrollEvent* scroll = asScrollEvent(event);
    switch (scroll->getType()) {
    case IScrollEvent::FirstArrow:
        scrollBy(-1);
        break;
    case IScrollEvent::SecondArrow:
        scrollBy(1);
        break;
    case IScrollEvent::PageBack:
        scrollBy(-m_rows.visible());
        break;
    case IScrollEvent::PageForward:
        scrollBy(m_rows.visible());
        break;
    // Thumb events carry the bar's new position; scrolling by its difference from the current
    // first row keeps the pixel shift and the bar in step.
    case IScrollEvent::ThumbReleased:
    case IScrollEvent::ThumbMoved:
        scrollBy(scroll->getValue() - firstRow());
        break;
    default:
        break;
    }
}

void ComboList::paint(IDC* dc) {
    Rect c = getClientAreaBounds();
    dc->fillRect(c, Reference<IBrush>(createSolidBrush(SysColor(COLOR_WINDOW))));
    Color shadow = SysColor(COLOR_BTNSHADOW);
    dc->selectPen(Reference<IPen>(createPen(shadow)));
    dc->drawRect(c);
    // The second pen draws a bottom-right edge one pixel outside the client rectangle.
    dc->selectPen(Reference<IPen>(createPen(shadow.brightness(50))));
    dc->drawBottomRightEdges(Rect(c.left, c.top, c.right + 1, c.bottom + 1));
    dc->setBkMode(TRANSPARENT);
    Rect rows = rowsArea();
    Reference<IBrush> highlight(createSolidBrush(SysColor(COLOR_HIGHLIGHT)));
    Color description = Color(SysColor(COLOR_WINDOWTEXT)).brightness(150);
    // Rows are drawn from the first shown row until one would start at or below the client bottom.
    // The highlight fills the full client width, the text only the rows' area.
    for (unsigned int i = static_cast<unsigned int>(firstRow()); i < m_values.size(); ++i) {
        int y =
            rows.top + static_cast<int>(i - static_cast<unsigned int>(firstRow())) * m_rowHeight;
        if (y >= c.bottom)
            break;
        unsigned int value = m_values[i];
        bool lit = value == m_selected;
        if (lit)
            dc->fillRect(Rect(c.left, y, c.right, y + m_rowHeight), highlight);
        dc->setTextColor(SysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        dc->selectFont(getStyleFont(m_choices ? m_choices->getStyle(value) : 0));
        string name = comboName(m_choices, value);
        int nameWidth = dc->drawTextAndMeasure(rows.left, y, name, rows.width(), false);
        string more = m_choices ? m_choices->getDescription(value) : string();
        // room is what remains after the name and one space. Drawing at rows.right - room starts
        // the description just past that space, and only when more than two ems remain.
        int room = rows.width() - nameWidth - dc->getTextSize(" ").x;
        if (!more.empty() && room > emsToPixels(2.0f)) {
            dc->setTextColor(description);
            dc->drawText(rows.right - room, y, more, room, false, false);
        }
    }
}

bool ComboList::onLButtonDown(int keys, Point const& pt) {
    // closeList or chooseValue may drop the owner's reference to the list; the hold keeps this
    // object alive until the handler returns.
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    IWindow* combo = m_owner->comboWindow();
    Point screen = toScreen(pt);
    // pt is in the list's coordinates while the combo is another window, so both are compared in
    // screen coordinates.
    Rect comboOnScreen(combo->toScreen(Point(combo->getBounds().left, combo->getBounds().top)),
                       Point(combo->getBounds().width(), combo->getBounds().height()));
    // A press on the combo itself closes the list. A press on the rows only marks it, and the
    // choice is made on release. A press anywhere else closes the list.
    if (comboOnScreen.includes(screen)) {
        m_owner->raiseArrow();
        m_owner->closeList();
    } else if (m_scrollBar->isVisible() && m_scrollBar->getBounds().includes(pt)) {
        m_scrolling = true;
        m_scrollBar->onLButtonDown(keys, pt);
        // The bar took the capture; the list keeps it and passes the drag on.
        captureCursor();
    } else if (rowsArea().includes(pt)) {
        m_pressedInList = true;
    } else {
        m_owner->closeList();
    }
    return true;
}

bool ComboList::onMouseMove(int keys, Point const& pt) {
    if (m_scrolling) {
        m_scrollBar->onMouseMove(keys, pt);
        return true;
    }
    // The hover highlight follows the pointer; it is redrawn only when the row under the pointer
    // changes.
    if (rowsArea().includes(pt) && !m_values.empty()) {
        m_rows.setFirst(firstRow());
        int row = m_rows.rowAt(pt.y - getClientAreaBounds().top, m_rowHeight);
        if (m_values[static_cast<unsigned int>(row)] != m_selected)
            highlightRow(row);
    }
    return true;
}

bool ComboList::onLButtonUp(int keys, Point const& pt) {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (m_scrolling) {
        m_scrolling = false;
        m_scrollBar->onLButtonUp(keys, pt);
        return true;
    }
    // A release with no earlier press on the rows is ignored, so only a release that follows such
    // a press can choose a row.
    if (!m_pressedInList)
        return true;
    m_pressedInList = false;
    m_owner->raiseArrow();
    Rect rows = rowsArea();
    // Two extra pixels let a release on the bottom border still choose the last row shown.
    rows.bottom += 2;
    if (rows.includes(pt) && !m_values.empty()) {
        m_rows.setFirst(firstRow());
        highlightRow(m_rows.rowAt(pt.y - getClientAreaBounds().top, m_rowHeight));
        // The value is taken before closeList, which may change the list's state, and is passed to
        // the owner after the list is closed.
        unsigned int chosen = m_selected;
        m_owner->closeList();
        m_owner->chooseValue(chosen);
        return true;
    }
    IWindow* combo = m_owner->comboWindow();
    Point screen = toScreen(pt);
    Rect comboOnScreen(combo->toScreen(Point(combo->getBounds().left, combo->getBounds().top)),
                       Point(combo->getBounds().width(), combo->getBounds().height()));
    // A release over the combo itself leaves the list open.
    if (!comboOnScreen.includes(screen))
        m_owner->closeList();
    return true;
}

} // namespace

IComboList* createComboList(IComboListOwner* owner, IEnum* choices, unsigned int selected,
                            bool sorted) {
    return new ComboList(owner, choices, selected, sorted);
}
