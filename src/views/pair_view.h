// The pair view: two field views shown on one row with a fixed text between
// them, presented to the form as one field with one caption.
#pragma once

#include "base/string.h"

class IView;

// The balanced form: the halves share the row equally around the text.
IView* pairView(string const& name, IView* first, IView* second, string const& separator);
// The flow form: the halves in a row, gap 2; leftAligned gives the extra
// width to the halves in order, else to the last.
IView* pairView(string const& name, IView* first, IView* second, string const& separator,
                bool leftAligned);
