// Where the compact buttons' invisible buttons lie: one small icon split
// into n stacked bands, each a button of its own.
#pragma once

#include "base/geometry.h"

// The button index under p (client coordinates) for n buttons in a widget
// of the measured size whose client area starts at origin; -1 outside, or
// over a disabled button (enabled[i] false).
int compactButtonAt(Point const& p, Point const& origin, Point const& size, unsigned int count,
                    bool const* enabled);

// The frame drawn around button i: the whole widget for one button; for
// more, the button's band grown by one pixel upward (not above the top).
Rect compactButtonFrame(unsigned int index, Point const& origin, Point const& size,
                        unsigned int count);
