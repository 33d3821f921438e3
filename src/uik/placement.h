// The arithmetic of window placement: fitting a rectangle into an area,
// centring, and the size a default relayout gives a window. No platform
// calls: the window code feeds in what it read from the platform.
#pragma once

#include "base/geometry.h"

// 16384 is the size limit of the toolkit: computeSize(16384, 16384) asks
// for the maximum size.
enum { MaximumWindowSize = 16384 };

// Moves r right and down into the area, grows it to at least minSize, then
// pulls it back left and up (or pins it to the area's edge with the area's
// size, but never below minSize) where it ends beyond the area.
void fitWindowInTheRect(Rect& r, Point const& minSize, Rect const& area);

// The size a default relayout gives a window of the current size: at least
// the wanted size, at most the limit.
Point relayoutSize(Point const& current, Point const& wanted, Point const& limit);

// The rectangle of the wanted size centred on the reference rectangle (on
// the work area when the reference has neither width nor height), the size
// cut to the work area.
Rect centeredRect(Rect const& reference, Rect const& workArea, int width, int height);
