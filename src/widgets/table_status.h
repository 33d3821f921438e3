// The table's one-line summary for a status field: how many rows it shows,
// out of how many objects, and how many are selected.
#pragma once

#include "base/string.h"

// "1 item" or "%d items", then " out of %d" when the total differs, then
// " (%d selected)" when anything is selected; built in an 80-byte buffer.
string formatTableStatus(unsigned int rows, unsigned int total, unsigned int selected);
