// The arithmetic of a graph window, apart from painting: where a sample's
// bar ends for a value, a maximum and a bar height (without overflow for any
// 64-bit value and without dividing by zero), where the grid lines fall, and
// where the held read-out's boxes go.
#pragma once

#include "base/geometry.h"

// Graphs this low or lower draw only their grid.
const int GRAPH_MIN_BAR_HEIGHT = 3;

// floor(value × scale / divisor) for value ≤ divisor, exact for every 64-bit
// value and divisor; 0 when the divisor is 0.
unsigned long long scaleBelow(unsigned long long value, unsigned int scale,
                              unsigned long long divisor);

// The top y of a bar in a bar area of height span (y = span at the bottom,
// 0 at the top): span − value × span / maximum, with values above the
// maximum drawn to the top.
int graphBarTop(unsigned long long value, unsigned long long maximum, int span);

// Whether a graph of that client height draws bars at all.
bool graphDrawsBars(int clientHeight, unsigned long long maximum);

// The x of the rightmost vertical grid line: lines stay with the times as the
// graph slides (every fifth sample, `step` pixels a sample).
int graphFirstGridX(int width, unsigned int rangeEnd, int step);

// The read-out's value box of that size for the bar hit at (x, y) in a graph
// of the client size: at the right edge unless that lies left of the bar,
// below the bar unless it would pass the bottom.
Rect graphValueBox(Point const& hit, Point const& box, Point const& client);
// The time box: left of the bar (right of it near the left edge), at the top
// unless the bar lies within the box's height from the top.
Rect graphTimeBox(Point const& hit, Point const& box, Point const& client);
