// What the holder kinds' source files share: path copies, and the empty
// list that stands in for a missing one (text copies are copyText).
#pragma once

#include "gen/jsnode.h"
#include "uik/enumeration.h"

// The enumeration, or a new empty one when it is null.
IEnum* enumOrEmpty(IEnum* made);
// A heap copy of at most maxWords words of the path before its end mark,
// then the end mark (a null path gives an empty one); free with free().
unsigned int* copyEnumPath(unsigned int const* source, unsigned int maxWords);
