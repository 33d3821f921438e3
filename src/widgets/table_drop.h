// The table's side of drag and drop and the clipboard: the owner's copy and
// paste hooks, the move listener, the drop marks shown while a drag is over
// the table, and the auto-scroll state of that drag. The rules that need no
// window (which marks an effect word asks for, the scroll zones and steps)
// are plain functions here, tested natively; the table's window code applies
// them (table_clipboard_win.cpp).
#pragma once

#include "base/geometry.h"
#include "uik/event.h"
#include "uik/ole.h"

struct TableDrop {
    Reference<ICopyHooks> copyHooks;
    Reference<IPasteHooks> pasteHooks;
    // The row highlighted as the drop target, and the insertion index
    // (0 .. row count) of the mark between rows; -1 when none.
    int dropRow = -1;
    int dropIndex = -1;
    Point lastDragPoint = Point(-1, -1);
    unsigned int scrollTick = 0;
    unsigned int scrollSteps = 0;
    // Whether the table's window is registered as a drop target.
    bool registered = false;
};

namespace tabledrop {

// Bits of the effect word beside the OLE effect (bits 0-2).
unsigned int const EFFECT_MASK = 7;
unsigned int const EFFECT_MOVE = 2;
unsigned int const MARK_ROW = 0x40;
unsigned int const MARK_INSERT = 0x80;

struct Marks {
    int dropRow;
    int dropIndex;
};

// The marks an effect word asks for: 0x40 highlights the row under the
// pointer, 0x80 marks the insertion index (the row 8 px lower, or the end
// when none is there); neither bit clears both.
Marks marksFor(unsigned int effect, int rowAtPointer, int rowBelowPointer, unsigned int rowCount);

// The auto-scroll zone of a drag point: -1 near the top (the first 30 px
// below the header), 1 near the bottom (the last 30 px of the row area),
// 0 elsewhere. dy is the point's distance from the header's top.
int scrollZone(int dy, int headerHeight, int areaHeight);
// Pixels of the next auto-scroll step after the given number of steps.
int scrollStep(unsigned int steps);

} // namespace tabledrop
