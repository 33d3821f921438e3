// The terminal widget's size arithmetic, apart from the window: its
// preferred size from the character cell, and the rows and columns that a
// client area holds.
#pragma once

#include "base/geometry.h"

// The smallest width or height the widget answers.
int const TERMINAL_MIN_EXTENT = 64;

// computeSize: a width or height of -1 becomes the preferred one (80 x 24
// cells, the width with both scroll-bar widths added); each at least 64.
Point terminalComputeSize(int width, int height, int charWidth, int charHeight,
                          int systemScrollBarWidth, int barWidth);

// The rows and columns of a text area from its left edge to barLeft and of
// the client's height. False when not one whole cell fits (or the cell size
// is unknown): the emulator then keeps its last size.
bool terminalGridFor(Rect const& client, int barLeft, int charWidth, int charHeight, int& rows,
                     int& columns);
