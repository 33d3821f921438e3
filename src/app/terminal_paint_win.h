// The terminal widget's painter: the three font slots and sixteen brush
// slots (made on first use, dropped when the DPI changes) and the drawing of
// the cells in a clip box as runs of equal looks (terminal_paint.h), with
// the cursor block.
#pragma once

#include <windows.h>

#include "app/terminal_paint.h"
#include "base/reference.h"
#include "uik/dc.h"
#include "uik/gdi.h"

class TerminalEmulator;

// Where the text is drawn and what it shows.
struct TerminalPaintArea {
    // The text area: the widget's client area less the scroll bar.
    Rect text;
    // The absolute line index shown in the top row.
    int topLine;
    int charWidth;
    int charHeight;
    TerminalSelection selection;
};

class TerminalPainter {
public:
    enum { FontNormal, FontBold, FontUnderline, FontCount };

    IFont* getFont(int slot);
    IBrush* getBrush(unsigned int index);
    // Forgets the fonts and brushes: made again on next use (a DPI change).
    void drop();
    // The cell size from font 0's metrics on the context; false without them.
    bool measure(IDC* dc, int& charWidth, int& charHeight);
    // Paints the part of the text area inside the context's clip.
    void paint(IDC* dc, TerminalEmulator& emulator, TerminalPaintArea const& area);

private:
    void paintRow(IDC* dc, TerminalLine const& line, int lineIndex, int y, int firstColumn,
                  int endColumn, int cursorColumn, int clipRight, TerminalPaintArea const& area);
    void drawRun(IDC* dc, TerminalLine const& line, TerminalRun const& run, int x, int y,
                 TerminalPaintArea const& area);

    Reference<IFont> m_fonts[FontCount];
    Reference<IBrush> m_brushes[16];
    vector<TerminalRun> m_runs;
    vector<wchar_t> m_chars;
    vector<int> m_advances;
};
