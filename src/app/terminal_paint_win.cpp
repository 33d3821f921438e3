// The terminal widget's painter (see terminal_paint_win.h).
#include "app/terminal_paint_win.h"

#include "app/terminal_emulator.h"

namespace {

int const FONT_POINTS = 12;
int const TRANSPARENT_MODE = 1;

// A fixed-pitch font of the terminal's size, or null when it cannot be made
// or is not monospaced after all.
Reference<IFont> makeFixedFont(bool bold) {
    // A proportional face would break the one-glyph-per-cell grid that measure and drawRun rely
    // on, so it is refused here and the caller falls back.
    Reference<IFont> font(createFont(FONT_POINTS, bold, false, true, 0));
    if (font && !font->isMonospaced())
        font = nullptr;
    return font;
}

// The ceiling of a / b for b > 0: the painted columns and rows of a clip box.
int ceilDiv(int a, int b) {
    // Integer division truncates toward zero, so negatives take their own branch: a = 45, b = 8
    // gives 52 / 8 = 6; a = -5, b = 2 gives -2, the ceiling of -2.5.
    return a >= 0 ? (a + b - 1) / b : -(-a / b);
}

} // namespace

IFont* TerminalPainter::getFont(int slot) {
    if (slot == FontUnderline)
        slot = FontNormal; // the underline is drawn as a line
    // A reference into the slot, so the assignments below also cache the font for later calls.
    Reference<IFont>& font = m_fonts[slot];
    if (font)
        return font;
    if (slot == FontNormal) {
        font = makeFixedFont(false);
        if (!font)
            font = getAnsiFixedFont();
    } else {
        // Without a bold monospaced face the bold slot stores the normal font, which itself falls
        // back to the stock ANSI fixed font.
        font = makeFixedFont(true);
        if (!font)
            font = getFont(FontNormal);
    }
    return font;
}

IBrush* TerminalPainter::getBrush(unsigned int index) {
    index &= 15u;
    Reference<IBrush>& brush = m_brushes[index];
    if (!brush) {
        // The window colour is read only when the brush is made; after drop the next call reads it
        // again.
        Color window(static_cast<unsigned int>(GetSysColor(COLOR_WINDOW)));
        brush = createSolidBrush(terminalBackground(index, window));
    }
    return brush;
}

void TerminalPainter::drop() {
    for (Reference<IFont>& font : m_fonts)
        font = nullptr;
    for (Reference<IBrush>& brush : m_brushes)
        brush = nullptr;
}

bool TerminalPainter::measure(IDC* dc, int& charWidth, int& charHeight) {
    TEXTMETRICA metrics;
    if (!dc->selectFont(getFont(FontNormal)) || !dc->getTextMetrics(&metrics))
        return false;
    // For a monospaced font the average width is the width of every glyph; getFont's monospace
    // check keeps that true.
    charWidth = metrics.tmAveCharWidth;
    charHeight = metrics.tmHeight;
    return charWidth > 0 && charHeight > 0;
}

void TerminalPainter::paint(IDC* dc, TerminalEmulator& emulator, TerminalPaintArea const& area) {
    if (area.charWidth <= 0 || area.charHeight <= 0)
        return;
    // The saved state is restored at the end, so the clip narrowing below does not outlive this
    // call.
    int state = dc->save();
    dc->intersectClip(area.text);
    Rect clip = dc->getClipBox();
    if (!clip.isEmpty()) {
        Rect const& text = area.text;
        int cursorColumn = emulator.getCursorColumn();
        int cursorLine = emulator.getFirst() + emulator.getCursorRow();
        // When the cursor sits past its line's stored cells there is no cell to recolour, so it is
        // drawn as a filled block after the rows instead.
        bool cursorCell = cursorColumn < static_cast<int>(emulator.getLine(cursorLine).size());
        // Example: charWidth 8 with the clip from 20 to 45 pixels right of text.left gives columns
        // 2 to 5 (endColumn 6), covering pixels 16 to 48.
        int firstColumn = (clip.left - text.left) / area.charWidth;
        int endColumn = ceilDiv(clip.right - text.left, area.charWidth);
        int firstRow = (clip.top - text.top) / area.charHeight;
        int endRow = ceilDiv(clip.bottom - text.top, area.charHeight);
        // Each run's background is filled as a rectangle before its text, so the text needs no
        // background box of its own.
        dc->setBkMode(TRANSPARENT_MODE);
        for (int r = firstRow; r < endRow; ++r) {
            int index = area.topLine + r;
            paintRow(dc, emulator.getLine(index), index, text.top + r * area.charHeight,
                     firstColumn, endColumn, cursorCell && index == cursorLine ? cursorColumn : -1,
                     clip.right, area);
        }
        int below = text.top + endRow * area.charHeight;
        if (below < clip.bottom)
            dc->fillRect(Rect(clip.left, below, clip.right, clip.bottom),
                         getBrush(CellAttributes::DefaultBackground));
        if (!cursorCell) {
            // The block is placed from the cursor's row relative to topLine; the clip keeps it
            // from drawing outside the text area.
            Point at(text.left + cursorColumn * area.charWidth,
                     text.top + (cursorLine - area.topLine) * area.charHeight);
            dc->fillRect(Rect(at, Point(area.charWidth, area.charHeight)),
                         getBrush(TERMINAL_CURSOR_BACKGROUND));
        }
    }
    dc->restore(state);
}

void TerminalPainter::paintRow(IDC* dc, TerminalLine const& line, int lineIndex, int y,
                               int firstColumn, int endColumn, int cursorColumn, int clipRight,
                               TerminalPaintArea const& area) {
    m_runs.clear();
    buildTerminalRuns(line, lineIndex, firstColumn, endColumn, area.selection, cursorColumn,
                      m_runs);
    // Runs are contiguous from firstColumn, so x advances by each run's width; whatever remains up
    // to the clip's right edge is the line's tail.
    int x = area.text.left + firstColumn * area.charWidth;
    for (TerminalRun const& run : m_runs) {
        drawRun(dc, line, run, x, y, area);
        x += run.length * area.charWidth;
    }
    if (x < clipRight) {
        unsigned int tail =
            terminalTailBackground(static_cast<int>(line.size()), lineIndex, area.selection);
        dc->fillRect(Rect(x, y, clipRight, y + area.charHeight), getBrush(tail));
    }
}

void TerminalPainter::drawRun(IDC* dc, TerminalLine const& line, TerminalRun const& run, int x,
                              int y, TerminalPaintArea const& area) {
    int width = run.length * area.charWidth;
    dc->fillRect(Rect(x, y, x + width, y + area.charHeight), getBrush(run.look.background));
    dc->setTextColor(terminalPalette(run.look.foreground));
    dc->selectFont(getFont(run.look.boldFont ? FontBold : FontNormal));
    m_chars.clear();
    m_advances.clear();
    for (int i = 0; i < run.length; ++i) {
        m_chars.push_back(
            static_cast<wchar_t>(line[static_cast<unsigned int>(run.column + i)].character));
        // Every glyph advances by one cell, whatever font supplies it.
        m_advances.push_back(area.charWidth);
    }
    ExtTextOutW(dc->getHandle(), x, y, 0, nullptr, m_chars.begin(), static_cast<UINT>(run.length),
                m_advances.begin());
    if (run.look.underline) {
        int bottom = y + area.charHeight - 1;
        dc->drawLine(x, bottom, x + width, bottom);
    }
}
