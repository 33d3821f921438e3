// The window-free rules of the table's drop marks and drag auto-scroll (see
// table_drop.h).
#include "widgets/table_drop.h"

namespace tabledrop {

// MARK_ROW is tested first, so when both bits are set only dropRow is set. With 0x80, 5 rows and
// no row below the pointer, dropIndex is 5, after the last row.
Marks marksFor(unsigned int effect, int rowAtPointer, int rowBelowPointer, unsigned int rowCount) {
    Marks marks = {-1, -1};
    if (effect & MARK_ROW)
        marks.dropRow = rowAtPointer;
    else if (effect & MARK_INSERT)
        marks.dropIndex = rowBelowPointer >= 0 ? rowBelowPointer : (int)rowCount;
    return marks;
}

int scrollZone(int dy, int headerHeight, int areaHeight) {
    // The top zone is checked first, so it wins where the zones overlap in a short area.
    if (dy >= headerHeight && dy <= headerHeight + 29)
        return -1;
    if (dy >= areaHeight - 30)
        return 1;
    return 0;
}

// The step doubles as steps grow: 0–1 give 1, 2–3 give 2, 4–7 give 4, and from 8 on it is 8.
int scrollStep(unsigned int steps) {
    if (steps < 2)
        return 1;
    if (steps < 4)
        return 2;
    if (steps < 8)
        return 4;
    return 8;
}

} // namespace tabledrop
