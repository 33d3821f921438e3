// The type-filtered column: a column that only some kinds of rows of a
// table over mixed object types have. A row is accepted when its type field
// holds one of the accepted values; other rows get the neutral answers (no
// text, no value, the default font) and never compare.
#pragma once

#include "base/member.h"
#include "base/vector.h"

class IColumn;

// Takes a reference on the inner column; the member addresses the row's
// 32-bit type field.
IColumn* createTypeFilterColumn(IColumn* inner, member const& typeField,
                                vector<unsigned int> const& accepted);
