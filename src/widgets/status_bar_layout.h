// The status bar's arithmetic apart from its window: its measured size and
// how the fields share the bar's inner width by weight, with 2-pixel gaps
// and the last field taking the rest.
#pragma once

#include "base/geometry.h"
#include "base/vector.h"

// The bar's size for n fields, given the extent of "X" and the padding p:
// n x (x + p) + p wide and x height + p high; (0, 0) without fields.
Point statusBarSize(unsigned int fields, Point const& xExtent, int padding);

// The bounds of each field inside the inner rectangle (the client area less
// the bar's margins). Weights that sum to 0 or less share the width equally.
void layoutStatusFields(Rect const& inner, vector<int> const& weights, vector<Rect>& bounds);
