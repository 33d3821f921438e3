// The process-wide DPI value, the conversions and the zoom steps.
#include "uik/dpi.h"

#include "base/stream.h"

#include <math.h>

namespace {

unsigned int g_dpi = 0;
int g_emHeight = 0;

int const kZoomSteps[] = {72, 96, 120, 144, 192, 2147483647};

// A DPI of 0 (a window query that answered 0) is treated as 96 so that the
// conversions never divide by zero; the next use asks again.
int effectiveDPI() {
    unsigned int dpi = ensureDPI();
    return dpi ? static_cast<int>(dpi) : 96;
}

// value x num / den, truncated toward zero; the product is taken in 64 bits
// and a result beyond the int range saturates (a value read from a settings
// file may be anything).
int scaled(int value, int num, int den) {
    long long v = static_cast<long long>(value) * num / den;
    if (v > 2147483647LL)
        return 2147483647;
    if (v < -2147483647LL - 1)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

} // namespace

unsigned int ensureDPI() {
    if (g_dpi == 0) {
        g_dpi = queryStartDPI();
        logStream << "DPI=" << g_dpi << endl;
    }
    return g_dpi;
}

unsigned int getDPI() {
    return ensureDPI();
}

void setDPI(unsigned int dpi) {
    g_dpi = dpi;
    logStream << "DPI CHANGED to " << dpi << endl;
    g_emHeight = 0;
}

int dpiScale(int value) {
    return scaled(value, effectiveDPI(), 96);
}

int dpiUnscale(int value) {
    return scaled(value, 96, effectiveDPI());
}

Rect dpiScale(Rect const& r) {
    return Rect(dpiScale(r.left), dpiScale(r.top), dpiScale(r.right), dpiScale(r.bottom));
}

Rect dpiUnscale(Rect const& r) {
    return Rect(dpiUnscale(r.left), dpiUnscale(r.top), dpiUnscale(r.right), dpiUnscale(r.bottom));
}

int emsToPixelsFor(float factor, int emHeight) {
    return static_cast<int>(round(static_cast<double>(factor) * emHeight));
}

int emsToPixels(float factor) {
    if (g_emHeight == 0) {
        int measured = measureEmHeight();
        if (measured <= 0)
            // No drawing context: the nominal text height of the GUI font,
            // measured again next time.
            return emsToPixelsFor(factor, dpiScale(13));
        g_emHeight = measured;
        logStream << "EMS=" << g_emHeight << endl;
    }
    return emsToPixelsFor(factor, g_emHeight);
}

int nextZoomDPI(int d) {
    int count = sizeof(kZoomSteps) / sizeof(kZoomSteps[0]);
    // The nearest step; on equal distances the later one wins.
    long long best = 2147483647LL;
    int nearest = -1;
    for (int i = 0; i < count; ++i) {
        long long distance = llabs(static_cast<long long>(d) - kZoomSteps[i]);
        if (distance > best)
            break;
        best = distance;
        nearest = i;
    }
    if (nearest < 0 || nearest == count - 1)
        return 192;
    int n = kZoomSteps[nearest];
    if (n > d)
        return nearest == 0 ? n : kZoomSteps[nearest - 1];
    if (n == d || n == 192)
        return n;
    return kZoomSteps[nearest + 1];
}
