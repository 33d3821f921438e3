// The terminal's drawing rules (see terminal_paint.h).
#include "app/terminal_paint.h"

namespace {

// Indexes 0-7 are the normal colours and 8-15 their bright counterparts; terminalRunLook reaches
// the upper half by adding 8 to a foreground below 8.
Color const PALETTE[16] = {
    Color(0, 0, 0),     Color(155, 0, 0),    Color(0, 155, 0),    Color(155, 155, 0),
    Color(0, 0, 155),   Color(155, 0, 155),  Color(0, 155, 155),  Color(155, 155, 155),
    Color(85, 85, 85),  Color(255, 85, 85),  Color(85, 255, 85),  Color(255, 255, 85),
    Color(85, 85, 255), Color(255, 85, 255), Color(85, 255, 255), Color(255, 255, 255),
};

Color const CURSOR_COLOR(255, 130, 198);

// Runs split on this answer because an underscore never takes the bold font, so an underscore and
// its bold neighbours can need different fonts.
bool isUnderscore(TerminalCell const& cell) {
    return cell.character == '_';
}

// The cell as painted: the cursor's cell on the cursor's background.
TerminalCell painted(TerminalLine const& line, int column, int cursorColumn) {
    // A copy, so the override below changes only how this cell is drawn and not the stored line;
    // its changed attributes also let buildTerminalRuns end a run at the cursor column.
    TerminalCell cell = line[static_cast<unsigned int>(column)];
    if (column == cursorColumn)
        cell.attributes.setBackground(TERMINAL_CURSOR_BACKGROUND);
    return cell;
}

} // namespace

Color terminalPalette(unsigned int index) {
    return PALETTE[index & 15u];
}

Color terminalBackground(unsigned int index, Color windowColor) {
    index &= 15u;
    // Index 15 yields the window colour here rather than PALETTE[15]; as a text colour,
    // terminalPalette gives the palette entry for the same index.
    if (index == CellAttributes::DefaultBackground)
        return windowColor;
    if (index == TERMINAL_CURSOR_BACKGROUND)
        return CURSOR_COLOR;
    return PALETTE[index];
}

TerminalRunLook terminalRunLook(TerminalCell const& first, bool selected) {
    CellAttributes a = first.attributes;
    unsigned int fg = a.foreground();
    unsigned int bg = a.background();
    // Example: foreground 1 on default background 15 with reverse becomes foreground 15 on
    // background 1, and since 15 is not below 8 it is not brightened below.
    if (a.reverse()) {
        unsigned int t = fg;
        fg = bg;
        bg = t;
    }
    bool bold = a.style() == CellAttributes::Bold;
    // The bold test reads the unswapped background: bold green (2) on blue (4) gives foreground 10
    // in the normal font, while bold green on the default background stays 2 in the bold font.
    if (fg < 8) {
        if (a.bright()) {
            fg += 8;
        } else if (bold && a.background() != CellAttributes::DefaultBackground) {
            // Bold on a coloured background: the bright colour, normal font.
            bold = false;
            fg += 8;
        }
    }
    if (selected) {
        unsigned int t = fg;
        fg = bg;
        bg = t;
    }
    TerminalRunLook look;
    look.foreground = fg;
    look.background = bg;
    look.boldFont = bold && !isUnderscore(first);
    look.underline = a.style() == CellAttributes::Underline;
    return look;
}

void buildTerminalRuns(TerminalLine const& line, int lineIndex, int from, int to,
                       TerminalSelection const& selection, int cursorColumn,
                       vector<TerminalRun>& runs) {
    int length = static_cast<int>(line.size());
    // Columns past the line's stored length get no run; paintRow fills them with
    // terminalTailBackground instead.
    int end = to < length ? to : length;
    int column = from < 0 ? 0 : from;
    while (column < end) {
        TerminalCell first = painted(line, column, cursorColumn);
        bool selected = selection.contains(TerminalCellPos(column, lineIndex));
        int next = column + 1;
        while (next < end) {
            TerminalCell cell = painted(line, next, cursorColumn);
            if (cell.attributes != first.attributes || isUnderscore(cell) != isUnderscore(first) ||
                selection.contains(TerminalCellPos(next, lineIndex)) != selected)
                break;
            ++next;
        }
        TerminalRun run;
        run.column = column;
        run.length = next - column;
        run.look = terminalRunLook(first, selected);
        runs.push_back(run);
        column = next;
    }
}

unsigned int terminalTailBackground(int lineLength, int lineIndex,
                                    TerminalSelection const& selection) {
    return selection.contains(TerminalCellPos(lineLength, lineIndex))
               ? 0u
               : CellAttributes::DefaultBackground;
}
