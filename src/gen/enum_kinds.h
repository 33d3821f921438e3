// What the holder kinds' source files share: text and path copies, and the
// empty list that stands in for a missing one.
#pragma once

#include "uik/enumeration.h"

// A heap copy of the text (free with free()), null for null.
char* copyHolderText(char const* text);
// The enumeration, or a new empty one when it is null.
IEnum* enumOrEmpty(IEnum* made);
// A heap copy of at most maxWords words of the path before its end mark,
// then the end mark (a null path gives an empty one); free with free().
unsigned int* copyEnumPath(unsigned int const* source, unsigned int maxWords);
