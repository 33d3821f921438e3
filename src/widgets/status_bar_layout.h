// The status bar's arithmetic apart from its window: its measured size and
// how the fields share the bar's inner width by weight, with 2-pixel gaps
// and the last field taking the rest; a field whose text shows whole takes
// the room its text needs from what the others do not need for theirs.
#pragma once

#include "base/geometry.h"
#include "base/vector.h"

// The bar's size for n fields, given the extent of "X" and the padding p,
// with lines of text (at least one) in its tallest field: n x (x + p) + p
// wide and lines x height + p high; (0, 0) without fields.
Point statusBarSize(unsigned int fields, Point const& xExtent, int padding, unsigned int lines = 1);

// The bounds of each field inside the inner rectangle (the client area less
// the bar's margins). Weights that sum to 0 or less share the width equally.
void layoutStatusFields(Rect const& inner, vector<int> const& weights, vector<Rect>& bounds);

// A field's claim on the bar's width: its weight, the width its text takes
// inside the field (0 for none), and whether the text shows whole.
struct StatusFieldClaim {
    int weight;
    int textWidth;
    bool whole;
};

// The narrowest a field gets when another one takes its room.
int const STATUS_FIELD_MIN_WIDTH = 8;

// As by weight; then each whole field narrower than its text takes the
// difference from the other fields, the last ones first, each keeping the
// width of its own text (and the narrowest width). What no field can give
// stays short: the whole field wraps its text.
void layoutStatusFields(Rect const& inner, vector<StatusFieldClaim> const& claims,
                        vector<Rect>& bounds);
