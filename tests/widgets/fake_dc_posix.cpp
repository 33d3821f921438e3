// The native stand-ins of the GDI-backed toolkit calls that painting code
// makes: contexts, solid brushes, the default fonts and tooltips (see
// fake_dc.h). Only the native test build links them.
#include "fake_dc.h"

#include "uik/gdi.h"
#include "uik/tooltip.h"

#include <stdint.h>

namespace {

// Every fake context records into this one canvas, and resetFakeCanvas replaces it with an empty
// one.
FakeCanvas g_canvas;

// This undoes the encoding in createSolidBrush, whose handle holds the colour value plus one. A
// colour of value 0 is stored as handle 1 and read back as 0. The plus one keeps black's handle
// from being null.
Color colorOf(IBrush* brush) {
    return Color(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(brush->getHandle())) - 1);
}

// The small integers 1, 2 and 3 serve as distinct handles for the GUI, bold and italic fonts.
HFONT__* fontHandle(int id) {
    return reinterpret_cast<HFONT__*>(static_cast<uintptr_t>(id));
}

std::string copyOf(string const& text) {
    return std::string(text.c_str(), text.length());
}

} // namespace

FakeCanvas& fakeCanvas() {
    return g_canvas;
}

void resetFakeCanvas() {
    g_canvas = FakeCanvas();
}

// The context has no owner and no handle, since its drawing calls write to g_canvas.
IDC* createFakeDC() {
    return new IDC(nullptr, nullptr);
}

IDC::IDC(HWND__* owner, HDC__* handle) : m_record(new DCRecord) {
    m_record->owner = owner;
    m_record->handle = handle;
}

IDC::~IDC() {
    delete m_record;
}

bool IDC::selectFont(IFont* font) {
    g_canvas.font = font;
    return true;
}

Point IDC::getTextSize(string const& text) {
    return Point(static_cast<int>(text.length()) * FAKE_CHAR_WIDTH, FAKE_TEXT_HEIGHT);
}

bool IDC::fillRect(Rect const& r, IBrush* brush) {
    g_canvas.fills.push_back(FakeFill{r, colorOf(brush)});
    return true;
}

bool IDC::textOut(int x, int y, string const& text) {
    g_canvas.texts.push_back(FakeText{x, y, copyOf(text), -1, g_canvas.textColor});
    return true;
}

// Each call is recorded with its width. The reply is the smaller of 6 pixels a byte and the width,
// so "hello" at width 20 measures 30 and returns 20.
int IDC::drawTextAndMeasure(int x, int y, string const& text, int width, bool) {
    g_canvas.texts.push_back(FakeText{x, y, copyOf(text), width, g_canvas.textColor});
    int used = static_cast<int>(text.length()) * FAKE_CHAR_WIDTH;
    return used < width ? used : width;
}

bool IDC::setTextColor(Color const& color) {
    g_canvas.textColor = color;
    return true;
}

Color IDC::getTextColor() {
    return g_canvas.textColor;
}

IBrush::~IBrush() {}

IBrush* createSolidBrush(Color const& color) {
    return new IBrush(reinterpret_cast<HBRUSH__*>(static_cast<uintptr_t>(color.value()) + 1));
}

IFont::IFont(HFONT__* handle, int size) : m_handle(handle), m_size(size), m_dpi(96) {}

IFont::~IFont() {}

IFont* getDefaultGUIFont() {
    // The font is held in a function-static Reference, so every call returns the same font.
    static Reference<IFont> font(new IFont(fontHandle(1), 8));
    return font;
}

IFont* getDefaultBoldFont() {
    static Reference<IFont> font(new IFont(fontHandle(2), 8));
    return font;
}

IFont* getDefaultItalicFont() {
    static Reference<IFont> font(new IFont(fontHandle(3), 8));
    return font;
}

IWindow* createTooltip(string const& text) {
    static int sentinel;
    g_canvas.tooltips.push_back(copyOf(text));
    // Only ever compared with null by the code under test.
    return reinterpret_cast<IWindow*>(&sentinel);
}
