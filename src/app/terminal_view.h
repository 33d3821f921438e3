// The terminal widget's view over the history and its mouse selection, apart
// from the window: which line the top row shows (the scroll bar's position),
// hold view, the mouse wheel, the scroll bar's events, the shifted view keys,
// and the selection made by dragging. What it asks of the window (the scroll
// bar, repainting, moving pixels) goes through TerminalViewSurface, so the
// rules are checked natively with a fake.
#pragma once

#include "app/terminal_copy.h"
#include "app/terminal_keys.h"
#include "app/terminal_paint.h"
#include "base/geometry.h"

class TerminalEmulator;

class TerminalViewSurface {
public:
    virtual ~TerminalViewSurface() {}
    // The scroll bar: the absolute index of the line in the top row.
    virtual int getScrollPosition() = 0;
    virtual void setScrollPosition(int position) = 0;
    // A page of 0 empties the range.
    virtual void setScrollRange(int minimum, int maximum, int page) = 0;
    virtual void invalidateAll() = 0;
    // The full-width rows showing the absolute lines first to last (inclusive).
    virtual void invalidateLines(int first, int last) = 0;
    // Moves the text area's pixels by -lines rows and repaints the uncovered strip.
    virtual void scrollPixels(int lines) = 0;
    // Repaints the invalid area now.
    virtual void updateNow() = 0;
};

// Scroll-bar event codes as the view takes them.
enum TerminalScrollCode {
    ScrollLineUp = 0,
    ScrollLineDown = 1,
    ScrollPageUp = 2,
    ScrollPageDown = 3,
    ScrollDragEnd = 4,
    ScrollDragTo = 5,
    ScrollTop = 6,
    ScrollBottom = 7,
};

class TerminalView {
public:
    TerminalView(TerminalEmulator& emulator, TerminalViewSurface& surface);

    bool isHeld() const { return m_hold; }
    // The scroll position, 0 when negative: the line shown in the top row.
    int topLine();

    // The scroll bar's range follows the history: 0 .. first with a page of rows.
    void updateScrollBar();
    // Shows the newest lines (when there is history).
    void bringToBottom();
    // The emulator's screen scrolled, was cleared or switched.
    void onScreenChanged();
    // n < 0 towards older lines; limited to the history.
    void scrollBy(int lines);
    void onScrollEvent(int code, int position);
    // A shifted view key (not the paste key): moves the view and holds it.
    void onViewKey(TerminalViewKey key);
    // A key or character goes to the host: the view follows the output again.
    void onInputToHost();
    // Always handled. linesPerNotch is the system's setting: a notch (a
    // delta of 120) scrolls that many lines, a page at most.
    void onWheel(int delta, unsigned int linesPerNotch);

    // The cell under a point, given the text area's origin and the cell size;
    // points left of or above it give negative cells.
    TerminalCellPos cellAt(Point const& pt, Point const& origin, int charWidth, int charHeight);
    void pressAt(TerminalCellPos const& cell);
    void dragTo(TerminalCellPos const& cell);
    void release() { m_selecting = false; }
    bool isSelecting() const { return m_selecting; }
    TerminalSelection const& getSelection() const { return m_selection; }

private:
    void invalidateBetween(TerminalCellPos const& a, TerminalCellPos const& b);

    TerminalEmulator& m_emulator;
    TerminalViewSurface& m_surface;
    bool m_hold;
    int m_wheel;
    bool m_selecting;
    TerminalSelection m_selection;
    TerminalCellPos m_anchor;
    TerminalCellPos m_last;
};
