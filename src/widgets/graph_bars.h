// The arithmetic of a graph's bars, apart from painting: where a sample's
// bar ends for a value, a maximum and a bar height, without overflow for any
// 64-bit value and without dividing by zero.
#pragma once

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
