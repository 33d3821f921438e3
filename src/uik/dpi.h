// DPI scaling and zoom steps. The interface is designed in units of a 96-DPI
// screen and scaled to one process-wide DPI value; paddings and gaps are
// fractions of an em, the height of "M" in the default GUI font.
#pragma once

#include "base/geometry.h"

class IWindow;

// The DPI of a window's monitor (GetDpiForWindow where the platform has it,
// else the screen's logical DPI).
unsigned int queryWindowDPI(IWindow* window);
// The current DPI; the first use asks the main window (96 without one).
unsigned int ensureDPI();
unsigned int getDPI();
// Sets the DPI (a zoom or a DPI change of a top window); the em is measured
// again on next use.
void setDPI(unsigned int dpi);

// value x DPI / 96 and value x 96 / DPI, truncated toward zero; a result
// beyond the int range saturates.
int dpiScale(int value);
int dpiUnscale(int value);
Rect dpiScale(Rect const& r);
Rect dpiUnscale(Rect const& r);

// factor x the em height, rounded half away from zero.
int emsToPixels(float factor);
// The rounding of emsToPixels for a given em height.
int emsToPixelsFor(float factor, int emHeight);

// The zoom step that follows a DPI nudged by one: nextZoomDPI(getDPI() + 1)
// zooms in, nextZoomDPI(getDPI() - 1) out. Steps: 72, 96, 120, 144, 192.
int nextZoomDPI(int dpi);

// Platform side (one file per build): the DPI to start with, and the
// measured em height (0 when it cannot be measured).
unsigned int queryStartDPI();
int measureEmHeight();
