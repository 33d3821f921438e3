// Shared measuring and drawing of the widgets (see widget_metrics.h).
#include <windows.h>

#include "widgets/widget_metrics.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/window.h"

namespace {

// Returns null when no context can be had; each caller tests it and gives zeros or an empty result
// in that case.
IDC* measuringDC(IWindow* window, IFont* font) {
    IDC* dc = createWindowDC(window);
    if (dc)
        dc->selectFont(font);
    return dc;
}

} // namespace

Insets editInsets() {
    // e is a tenth of an em in pixels: were it 2, the insets would be left 4, top 3, right 4,
    // bottom 4.
    int e = emsToPixels(0.1f);
    return Insets(e + 2, e + 1, e + 2, e + 2);
}

Point textExtent(IWindow* window, IFont* font, string const& text) {
    Reference<IDC> dc(measuringDC(window, font));
    return dc ? dc->getTextSize(text) : Point(0, 0);
}

void textExtents(IWindow* window, IFont* font, string const& text, vector<int>& widths) {
    widths.clear();
    Reference<IDC> dc(measuringDC(window, font));
    // Empty text skips the call, so widths stays empty: one entry per character holds for zero
    // characters too.
    if (dc && !text.empty())
        dc->getTextExtents(text, widths);
}

int fontHeight(IDC* dc) {
    TEXTMETRICA metrics;
    if (!dc || !dc->getTextMetrics(&metrics))
        return 0;
    return metrics.tmHeight;
}

int fontHeight(IWindow* window, IFont* font) {
    Reference<IDC> dc(measuringDC(window, font));
    return fontHeight(dc);
}

int charWidth(IWindow* window, IFont* font, char c) {
    Reference<IDC> dc(measuringDC(window, font));
    return dc ? dc->getCharWidth(c) : 0;
}

Point boxTextExtent(IWindow* window, unsigned int widthInChars, string const& text) {
    IFont* font = getDefaultGUIFont();
    if (widthInChars > 0)
        return Point(charWidth(window, font, 'W') * static_cast<int>(widthInChars),
                     fontHeight(window, font));
    return textExtent(window, font, text.empty() ? "X" : text);
}

int averageCharsWidth(IWindow* window, IFont* font, unsigned int count) {
    static char const letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int const letterCount = sizeof(letters) - 1;
    int all = textExtent(window, font, letters).x;
    // Adding half the letter count before dividing rounds to the nearest pixel: all 300 and count
    // 10 give 3026 / 52 = 58.
    return (all * static_cast<int>(count) + letterCount / 2) / letterCount;
}

unsigned int columnsForChars(unsigned int columns, unsigned int chars) {
    IFont* font = getDefaultGUIFont();
    int w = charWidth(nullptr, font, 'W');
    // With no width for W, as when no context can be had, the asked columns come back unchanged.
    if (w <= 0)
        return columns;
    unsigned int most = static_cast<unsigned int>(GetSystemMetrics(SM_CXSCREEN) / 2 / w);
    unsigned int average = static_cast<unsigned int>(averageCharsWidth(nullptr, font, chars));
    // Rounds up to whole columns: an average of 95 pixels with W 10 pixels wide needs 10 columns.
    unsigned int needed = (average + w - 1) / w;
    if (needed > most)
        needed = most;
    return needed > columns ? needed : columns;
}

string ellipsize(IWindow* window, IFont* font, string const& text, int width) {
    Reference<IDC> dc(measuringDC(window, font));
    return dc ? dc->ellipsizeText(text, width, nullptr) : string();
}

void drawSunkenFrame(IDC* dc, Rect const& r) {
    // Both pens are made on the first call and kept for every later one.
    static Reference<IPen> light(createPen(SysColor(COLOR_BTNHIGHLIGHT)));
    static Reference<IPen> shadow(createPen(SysColor(COLOR_BTNSHADOW)));
    dc->selectPen(light);
    dc->drawBottomRightEdges(r);
    dc->selectPen(shadow);
    // Ending one pixel short leaves the highlight edges drawn just before still showing at the
    // right and bottom.
    dc->drawRect(Rect(r.left, r.top, r.right - 1, r.bottom - 1));
}
