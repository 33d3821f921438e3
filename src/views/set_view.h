// The set view: a small set of flags, one check box per flag that an
// enumeration names, laid out in rows of a fixed number of columns. The
// value is a NumberPair: the flags that are on, then the flags known to be
// off; flag n is bit n, so only flags 0 to 31 have a box. Bits of flags
// without a box keep their state in both words when the view saves.
#pragma once

#include "base/string.h"

class IEnum;
class IView;
struct NumberPair;

// ignored: has no effect. columns: boxes per row, 0 for one row.
// alignColumns: the first row lines up with the row above it.
IView* smallSetView(string const& name, NumberPair* data, IEnum* flags, bool ignored,
                    unsigned int columns, bool alignColumns);
