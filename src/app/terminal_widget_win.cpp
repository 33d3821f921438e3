// The terminal widget (see terminal_widget.h): keys and characters to the
// host, the view over the history (terminal_view.h) through its scroll bar,
// the mouse wheel and the shifted keys, the selection and the context menu,
// and the sizing and painting of the cells (terminal_paint_win.h).
#include <windows.h>

#include "app/terminal_widget.h"

#include "app/terminal_copy_win.h"
#include "app/terminal_emulator.h"
#include "app/terminal_keys.h"
#include "app/terminal_paint_win.h"
#include "app/terminal_view.h"
#include "app/terminal_widget_size.h"
#include "uik/dc.h"
#include "uik/event.h"
#include "widgets/clipboard_write.h"
#include "widgets/context_menu.h"
#include "widgets/scroll_bar.h"

namespace {

// The system's lines per wheel notch; 3, its default, when it cannot say.
unsigned int wheelScrollLines() {
    UINT lines = 3;
    // The value is set to 3 again on failure rather than relying on whatever the call left in it.
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 3;
    return lines;
}

// These are the ids trackContextMenu can return for the items built in showMenu. Any other value
// falls to showMenu's default case and does nothing.
enum MenuId { MenuCopy = 1, MenuCopyScreen = 2, MenuCopyAll = 3, MenuSeparator = 4, MenuPaste = 5 };

// The key data's transition bit: set on a key release.
unsigned int const KEY_RELEASED = 0x80000000u;

bool isShiftDown() {
    // GetKeyState gives a negative value when its high bit is set, which means Shift is down as of
    // the message being handled.
    return GetKeyState(VK_SHIFT) < 0;
}

// Owns the emulator, the scroll bar child and the view over the history. The view reads and moves
// the bar, and asks for repaints, through the private TerminalViewSurface methods. These turn its
// line numbers into pixels with the cell size measured in layout.
class Terminal : public TerminalWidget, private TerminalViewSurface {
public:
    Terminal()
        : m_emulator(createTerminalEmulator()), m_bar(createScrollBar(true)),
          m_view(*m_emulator, *this), m_charWidth(0), m_charHeight(0) {
        setTabStop(true);
        // Scroll bar events reach the view through onScrollBar, which passes on the event's type
        // and value.
        m_bar->addListener(
            Reference<EventListener>(createMemberListener(this, &Terminal::onScrollBar)));
        add(m_bar);
        // Every screen change the emulator reports goes to the view through onScreenChange.
        m_emulator->setChangeListener(
            Reference<EventListener>(createMemberListener(this, &Terminal::onScreenChange)));
    }

    // --- TerminalWidget ---
    void setOutputListener(EventListener* listener) override {
        m_emulator->setOutputListener(listener);
    }
    void setResizeListener(EventListener* listener) override { m_resizeListener = listener; }
    void write(string const& bytes) override;
    int getColumns() override { return m_emulator->getColumns(); }
    int getRows() override { return m_emulator->getRows(); }

    // --- IWindow ---
    void realize(IWindow* parent) override {
        createLightweight(parent);
        // The bar gets an empty range until layout calls m_view.updateScrollBar with real numbers.
        m_bar->setRange(0, 0, 0, false);
    }
    void destroyed() override {
        // Clears the resize listener and both emulator listeners, and drops the painter's fonts
        // and brushes, before the base class handles destruction.
        m_resizeListener = nullptr;
        m_emulator->setOutputListener(nullptr);
        m_emulator->setChangeListener(nullptr);
        m_painter.drop();
        IWindow::destroyed();
    }
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    bool onRButtonUp(int keys, Point const& pt) override;
    bool onMouseMove(int keys, Point const& pt) override;
    bool onMouseWheel(int, Point const&, int delta) override {
        // The view is given the raw wheel delta and the system's lines per notch, and it turns
        // them into a scroll.
        m_view.onWheel(delta, wheelScrollLines());
        return true;
    }
    bool onKeyDown(int key, int lParam) override;
    bool onChar(char c, int lParam) override;
    void layout() override;
    Point computeSize(int width, int height) override;
    unsigned int getDialogCode(tagMSG* msg) override;
    void dpiChanged() override {
        // Fonts and brushes are made again at the new DPI, and the cell
        // size measured again with them.
        m_painter.drop();
        // Only a realized window has a client area to lay out again. An unrealized one measures at
        // its first layout.
        if (isRealized())
            layout();
    }

private:
    // --- TerminalViewSurface ---
    int getScrollPosition() override { return m_bar->getPosition(); }
    void setScrollPosition(int position) override { m_bar->setPosition(position); }
    void setScrollRange(int minimum, int maximum, int page) override {
        m_bar->setRange(minimum, maximum, page, false);
    }
    void invalidateAll() override { invalidate(false); }
    void invalidateLines(int first, int last) override;
    void scrollPixels(int lines) override {
        // Moves the text area by -lines * m_charHeight pixels, so 2 lines at 14 pixels move it 28
        // pixels up. SW_INVALIDATE marks the uncovered strip for repaint. The bar is outside
        // textArea and is not moved.
        vScroll(-lines * m_charHeight, textArea(), SW_INVALIDATE);
    }
    void updateNow() override { update(); }

    void onScrollBar(IBase* event) {
        IScrollEvent* e = asScrollEvent(event);
        m_view.onScrollEvent(e->getType(), e->getValue());
    }
    void onScreenChange(IBase*) { m_view.onScreenChanged(); }

    // The client area left of the scroll bar.
    Rect textArea() {
        Rect client = getClientAreaBounds();
        // The right edge stops at the bar's left edge, so painting and scrolling never touch the
        // bar.
        client.right = m_bar->getBounds().left;
        return client;
    }
    TerminalCellPos cellAt(Point const& pt) {
        Rect bounds = getBounds();
        // The widget's top-left corner is passed as the origin the view measures the point from,
        // along with the cell size, to find the cell under the point.
        return m_view.cellAt(pt, Point(bounds.left, bounds.top), m_charWidth, m_charHeight);
    }
    void showMenu(Point const& pt);
    void copy(TerminalCellPos from, TerminalCellPos to) {
        putTerminalClipboard(this, buildTerminalCopyText(*m_emulator, from, to));
    }
    void paste();
    // Metrics of font 0 on a context of the widget, or of the screen.
    bool measure(int& charWidth, int& charHeight) {
        // A realized widget measures with a context of its own. Before that, or when that context
        // cannot be made, the screen's context is used, so computeSize can answer even before
        // realize.
        Reference<IDC> dc(isRealized() ? createWindowDC(this) : nullptr);
        if (!dc)
            dc = createScreenDC();
        return dc && m_painter.measure(dc, charWidth, charHeight);
    }

    Reference<TerminalEmulator> m_emulator;
    Reference<IScrollBar> m_bar;
    TerminalView m_view;
    TerminalPainter m_painter;
    Reference<EventListener> m_resizeListener;
    int m_charWidth;
    int m_charHeight;
};

void Terminal::write(string const& bytes) {
    Rect cells = m_emulator->write(bytes);
    // Nothing is repainted when the emulator reports no changed cells, or before the first layout
    // has measured a cell.
    if (cells.isEmpty() || m_charWidth <= 0 || m_charHeight <= 0)
        return;
    // Cell rows count from the visible screen's first line; the view may
    // show another part of the history.
    int rowShift = m_emulator->getFirst() - m_view.topLine();
    Rect client = getClientAreaBounds();
    // Example: screen rows 2 to 3 changed, the view starts 5 lines above the screen's first line
    // (rowShift 5), and cells are 14 pixels high. The rect then runs from top+98 to top+112.
    Rect pixels(client.left + cells.left * m_charWidth,
                client.top + (cells.top + rowShift) * m_charHeight,
                client.left + cells.right * m_charWidth,
                client.top + (cells.bottom + rowShift) * m_charHeight);
    invalidate(pixels, false);
    // Paints the invalidated cells now instead of waiting for the message loop.
    update();
}

void Terminal::invalidateLines(int first, int last) {
    Rect client = getClientAreaBounds();
    int top = m_view.topLine();
    invalidate(Rect(client.left, client.top + (first - top) * m_charHeight, client.right,
                    client.top + (last - top + 1) * m_charHeight),
               false);
}

void Terminal::paint(IDC* dc) {
    TerminalPaintArea area;
    area.text = textArea();
    area.topLine = m_view.topLine();
    area.charWidth = m_charWidth;
    area.charHeight = m_charHeight;
    // The painter gets the current top line and selection on every paint, so scrolling and
    // selecting only need to invalidate.
    area.selection = m_view.getSelection();
    m_painter.paint(dc, *m_emulator, area);
}

bool Terminal::onLButtonDown(int, Point const& pt) {
    requestFocus();
    m_view.pressAt(cellAt(pt));
    // The cursor is captured so that the drag keeps reaching onMouseMove while the pointer is
    // outside the widget.
    captureCursor();
    return true;
}

bool Terminal::onLButtonUp(int, Point const&) {
    m_view.release();
    releaseCursor();
    return false;
}

bool Terminal::onMouseMove(int keys, Point const& pt) {
    // Drags extend the selection only while the view is selecting and the left button is still
    // held.
    if (!m_view.isSelecting() || !(keys & MK_LBUTTON))
        return false;
    m_view.dragTo(cellAt(pt));
    return true;
}

bool Terminal::onRButtonUp(int, Point const& pt) {
    Rect bounds = getBounds();
    // The menu opens only when the release point lies within the widget's bounds.
    if (pt.x >= bounds.left && pt.x < bounds.right && pt.y >= bounds.top && pt.y < bounds.bottom)
        showMenu(pt);
    return true;
}

void Terminal::showMenu(Point const& pt) {
    TerminalSelection const& selection = m_view.getSelection();
    ContextMenuItem const items[] = {
        {MenuCopy, "Copy", selection.start != selection.end},
        {MenuCopyScreen, "Copy Screen", true},
        {MenuCopyAll, "Copy All", true},
        {MenuSeparator, nullptr, true},
        {MenuPaste, "Paste", terminalClipboardHasText()},
    };
    // Keeps the widget referenced while the menu is tracked and the chosen command runs.
    Reference<IWindow> self(this);
    unsigned int chosen = trackContextMenu(this, toScreen(pt), items, 5);
    Rect bounds = getBounds();
    switch (chosen) {
    case MenuCopy:
        copy(selection.start, selection.end);
        break;
    case MenuCopyScreen:
        // Copy Screen runs from the cell at the top-left corner to the cell one cell in from the
        // bottom-right corner.
        copy(cellAt(Point(bounds.left, bounds.top)),
             cellAt(Point(bounds.right - m_charWidth, bounds.bottom - m_charHeight)));
        break;
    case MenuCopyAll:
        // Copy All starts at the history's first position and ends at coordinate getFirst() +
        // getRows(), one past the last screen line. For example, first 200 with 24 rows gives 224.
        copy(TerminalCellPos(0, 0),
             TerminalCellPos(0, m_emulator->getFirst() + m_emulator->getRows()));
        break;
    case MenuPaste:
        paste();
        break;
    default:
        break;
    }
}

void Terminal::paste() {
    string text;
    // An unreadable or empty clipboard sends nothing to the host.
    if (readClipboardText(this, text) && !text.empty())
        m_emulator->sendToHost(text);
}

bool Terminal::onKeyDown(int key, int lParam) {
    // Not handled: the window's default handling closes or opens its menu.
    if (terminalLeavesKey(static_cast<unsigned int>(lParam)))
        return false;
    Reference<IWindow> self(this);
    // With Shift held, some keys are the view's own, for paste, scrolling and the like. These
    // never reach the host.
    if (isShiftDown()) {
        TerminalViewKey viewKey = terminalShiftedKey(key);
        if (viewKey == ViewKeyPaste) {
            paste();
            return true;
        }
        if (viewKey != ViewKeyNone) {
            m_view.onViewKey(viewKey);
            return true;
        }
    }
    // The view is told about the input before the bytes leave. The key is reported as handled even
    // when it has no byte sequence.
    m_view.onInputToHost();
    // The sequence chosen depends on whether the emulator is in cursor-key application mode.
    string bytes = terminalKeyBytes(key, m_emulator->isCursorKeyApplication());
    if (!bytes.empty())
        m_emulator->sendToHost(bytes);
    return true;
}

bool Terminal::onChar(char c, int lParam) {
    Reference<IWindow> self(this);
    m_view.onInputToHost();
    // Characters whose key data has the transition bit set come from a release and are not sent.
    if (!(static_cast<unsigned int>(lParam) & KEY_RELEASED))
        m_emulator->sendToHost(string(&c, 1));
    return true;
}

unsigned int Terminal::getDialogCode(tagMSG* msg) {
    // Only key-down messages claim keys. Every other message answers 0 and keeps the dialog's
    // default handling.
    if (!msg || msg->message != WM_KEYDOWN)
        return 0;
    switch (msg->wParam) {
    case VK_ESCAPE:
    case VK_RETURN:
        return DLGC_WANTALLKEYS;
    case VK_TAB:
        // Ctrl+Tab is left to the dialog's navigation, while a plain Tab goes to the host.
        return GetKeyState(VK_CONTROL) < 0 ? 0 : DLGC_WANTALLKEYS;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // The arrows are the host's too: without this the toolkit's
        // navigation would move the focus out of the terminal.
        return DLGC_WANTARROWS;
    default:
        return 0;
    }
}

void Terminal::layout() {
    Rect client = getClientAreaBounds();
    // A zero-sized client area gives no geometry to lay out, so the earlier layout stays.
    if (client.width() == 0 && client.height() == 0)
        return;
    // The bar takes its own preferred width at the client's full height and sits against the right
    // edge.
    Point bar = m_bar->computeSize(0, client.height());
    int barLeft = client.right - bar.x;
    m_bar->setBounds(nullptr, Rect(barLeft, client.top, client.right, client.bottom), 0);
    int charWidth = 0, charHeight = 0;
    // When no context can measure the cell, the earlier cell size and emulator size are kept.
    if (!measure(charWidth, charHeight))
        return;
    m_charWidth = charWidth;
    m_charHeight = charHeight;
    int rows = 0, columns = 0;
    bool sized = terminalGridFor(client, barLeft, charWidth, charHeight, rows, columns);
    if (sized) {
        m_emulator->setRows(rows);
        m_emulator->setColumns(columns);
    }
    invalidate(false);
    // The resize listener hears of a layout only when the emulator was given a new grid. The
    // listener is held in a local reference for the length of the call.
    if (sized && m_resizeListener) {
        Reference<IBase> event(createEvent());
        Reference<EventListener> listener(m_resizeListener);
        listener->onEvent(event);
    }
    // The scroll range is set again after the emulator's rows may have changed, and only then is
    // the view moved to the bottom.
    m_view.updateScrollBar();
    m_view.bringToBottom();
}

Point Terminal::computeSize(int width, int height) {
    int charWidth = 0, charHeight = 0;
    // If measuring fails, the cell stays 0 x 0. A width of -1 then comes to just the two
    // scroll-bar widths and a height of -1 to 0, and both are raised to at least 64.
    measure(charWidth, charHeight);
    return terminalComputeSize(width, height, charWidth, charHeight, GetSystemMetrics(SM_CXVSCROLL),
                               m_bar->computeSize(0, 0).x);
}

} // namespace

TerminalWidget* createTerminal() {
    return new Terminal;
}
