// The static box's text positions apart from its window: the character
// boundary under the pointer in the shown (possibly ellipsized) text, and the
// part of the full text a selection copies.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// The number of characters of the shown text wholly left of x, from the
// cumulative widths of the shown text drawn from x0. On the trailing
// ellipsis of an ellipsized text the answer is the shown length.
unsigned int charIndexAt(vector<int> const& widths, int x0, int x, bool ellipsized);

// The text a selection [start, end) (either order) of the shown text copies
// from the full text: a selection that reaches the end of the shown text
// takes the full text to its end, so the hidden rest comes along.
string selectionToCopy(string const& fullText, unsigned int shownLength, unsigned int start,
                       unsigned int end);
