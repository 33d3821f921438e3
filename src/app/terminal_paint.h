// The terminal's drawing rules as plain functions over cells, apart from the
// platform's drawing: the palette, the background colours, and how a line
// is cut into runs of equal looks with the colour and font of each run.
// The widget's painter draws the runs these return.
#pragma once

#include "app/terminal_cell.h"
#include "app/terminal_copy.h"
#include "base/geometry.h"
#include "base/vector.h"

// Background index of the cursor block.
unsigned int const TERMINAL_CURSOR_BACKGROUND = 14;

// The text colour of a palette index (0-15).
Color terminalPalette(unsigned int index);
// The colour of a background index: the palette for 0-13 (8-13 appear only
// on a selected bright cell), the cursor colour for 14, and the window
// colour given for 15.
Color terminalBackground(unsigned int index, Color windowColor);

// The selected cells: start <= cell < end.
struct TerminalSelection {
    TerminalCellPos start;
    TerminalCellPos end;
    bool contains(TerminalCellPos const& cell) const { return !(cell < start) && cell < end; }
};

// How one run is drawn.
struct TerminalRunLook {
    unsigned int foreground; // palette index
    unsigned int background; // background index
    bool boldFont;
    bool underline;
    bool operator==(TerminalRunLook const& o) const {
        return foreground == o.foreground && background == o.background && boldFont == o.boldFont &&
               underline == o.underline;
    }
};

// The look of a run from its first cell: reverse exchanges the colours; a
// bright or a bold foreground below 8 takes the bright half of the palette
// (bold on a coloured background loses its bold font); bold text keeps the
// bold font except for an underscore; selection exchanges the colours again.
TerminalRunLook terminalRunLook(TerminalCell const& first, bool selected);

struct TerminalRun {
    int column;
    int length;
    TerminalRunLook look;
};

// The runs of one line (absolute index lineIndex) from column `from` up to
// the line's length or column `to` (exclusive), whichever comes first. A run
// holds cells of equal attributes, equal selection and the same answer to
// whether the character is an underscore. cursorColumn (-1 for none) is the
// column whose cell shows the cursor: its background is the cursor's.
void buildTerminalRuns(TerminalLine const& line, int lineIndex, int from, int to,
                       TerminalSelection const& selection, int cursorColumn,
                       vector<TerminalRun>& runs);

// The background index of a row past its line's end: 0 when the cell just
// past the end is selected, else 15.
unsigned int terminalTailBackground(int lineLength, int lineIndex,
                                    TerminalSelection const& selection);
