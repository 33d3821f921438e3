// The paint pass on screen: a top window with a native pane and lightweight
// children is shown, painted double-buffered, and read back from the window's
// own context at the places where each child must have drawn; the picture is
// saved next to the test results at 96 and at 144 DPI.
#include <windows.h>

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef TOLVEX_BINARY_DIR
#define TOLVEX_BINARY_DIR "."
#endif

namespace {

COLORREF const kPanel = RGB(0, 255, 255);
COLORREF const kSwatch = RGB(255, 0, 0);
COLORREF const kInner = RGB(0, 0, 255);

// A lightweight window that fills its bounds and may draw a line of text.
class Swatch : public IWindow {
public:
    Swatch(COLORREF fill, char const* text) : m_fill(fill), m_text(text ? text : "") {}
    void realize(IWindow* parent) override { createLightweight(parent); }
    void paint(IDC* dc) override {
        Rect b = getBounds();
        dc->fillRect(b, createSolidBrush(Color(m_fill)));
        if (m_text.empty())
            return;
        dc->selectFont(getDefaultGUIFont());
        dc->setBkMode(TRANSPARENT);
        dc->setTextColor(Color(0, 0, 0));
        dc->textOut(b.left + dpiScale(4), b.top + dpiScale(4), m_text);
        ++paints;
    }
    // The text's extent in the default font plus the padding.
    Point computeSize(int, int) override {
        Reference<IDC> dc(createScreenDC());
        dc->selectFont(getDefaultGUIFont());
        Point text = dc->getTextSize(m_text);
        return Point(text.x + dpiScale(8), text.y + dpiScale(8));
    }
    int paints = 0;

private:
    COLORREF m_fill;
    string m_text;
};

// A native pane holding one lightweight child that fills the pane's inside.
class InnerPane : public IWindow {
public:
    void realize(IWindow* parent) override { createPane(parent); }
    void layout() override {
        if (IWindow* c = getChild(nullptr)) {
            Rect client = getClientAreaBounds();
            client.narrow(Insets(dpiScale(6), dpiScale(6), dpiScale(6), dpiScale(6)));
            c->setBounds(nullptr, client, 0);
        }
    }
};

// The demo top window: a lightweight panel with a labelled swatch on top of
// it, and a native pane beside it. Everything is sized from the DPI.
class DemoTop : public IWindow {
public:
    DemoTop() {
        panel = new Swatch(kPanel, nullptr);
        label = new Swatch(kSwatch, "Lightweight label");
        pane = new InnerPane;
        inner = new Swatch(kInner, nullptr);
        add(panel);
        panel->add(label);
        add(pane);
        pane->add(inner);
    }
    void realize(IWindow*) override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            createWindowClass("uiktest_demo", CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, 0, 0);
        }
        createWindow(nullptr, "uiktest_demo", WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        int gap = dpiScale(10);
        Point labelSize = label->computeSize(-1, -1);
        Rect panelRect(gap, gap, gap + labelSize.x + 2 * gap, gap + labelSize.y + 2 * gap);
        panel->setBounds(nullptr, panelRect, 0);
        label->setBounds(nullptr, Rect(Point(panelRect.left + gap, panelRect.top + gap), labelSize),
                         0);
        pane->setBounds(nullptr,
                        Rect(panelRect.right + gap, gap, panelRect.right + gap + dpiScale(80),
                             panelRect.bottom),
                        0);
    }
    Point computeSize(int, int) override {
        Point labelSize = label->computeSize(-1, -1);
        int gap = dpiScale(10);
        return Point(labelSize.x + dpiScale(80) + 5 * gap, labelSize.y + 4 * gap);
    }
    void dpiChanged() override { ++dpiChanges; }

    Swatch *panel, *label, *inner;
    InnerPane* pane;
    int dpiChanges = 0;
};

void pumpFor(int ms) {
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < static_cast<DWORD>(ms));
}

// The colour the window's context shows at a client point of the top window,
// and the colour the display makes of the wanted one.
struct Sample {
    COLORREF got, want;
};

Sample sampleAt(HWND hwnd, Point const& pt, COLORREF want) {
    HDC hdc = GetDC(hwnd);
    Sample s = {GetPixel(hdc, pt.x, pt.y), GetNearestColor(hdc, want)};
    ReleaseDC(hwnd, hdc);
    return s;
}

Point centre(Rect const& r) {
    return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Copies the window's client area into a 24-bit BMP file.
bool saveScreenshot(HWND hwnd, std::string const& path) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    HDC hdc = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(hdc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, hdc, 0, 0, SRCCOPY);
    GdiFlush();
    int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * h);
    info.bmiHeader.biSizeImage = static_cast<DWORD>(stride * h);
    bool ok = false;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        ok = std::fwrite(&file, sizeof(file), 1, f) == 1 &&
             std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, f) == 1 &&
             std::fwrite(bits, static_cast<size_t>(stride * h), 1, f) == 1;
        std::fclose(f);
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(hwnd, hdc);
    return ok;
}

void expectPainted(DemoTop* top) {
    HWND hwnd = top->getHandle();
    Rect panel = top->panel->getBounds();
    Rect label = top->label->getBounds();
    // Inside the panel, below the label: only the panel drew there.
    Point panelSpot(label.left + 2, (label.bottom + panel.bottom) / 2);
    // The label's lower-right corner lies past the text's baseline.
    Point labelSpot(label.right - 2, label.bottom - 2);
    Rect pane = top->pane->getBounds();
    Point innerSpot = centre(pane);
    struct {
        char const* what;
        Point at;
        COLORREF colour;
    } checks[] = {
        {"panel", panelSpot, kPanel},
        {"label over panel", labelSpot, kSwatch},
        {"lightweight child of the native pane", innerSpot, kInner},
        {"window background", Point(pane.right + 2, 2), GetSysColor(COLOR_WINDOW)},
    };
    for (auto const& c : checks) {
        Sample s = sampleAt(hwnd, c.at, c.colour);
        EXPECT_EQ(s.want, s.got) << c.what << " at " << c.at.x << "," << c.at.y;
    }
    // The pane's edge, inside its inset, shows the pane's own background.
    Sample edge = sampleAt(top->pane->getHandle(), Point(1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(edge.want, edge.got);
}

TEST(PaintPass, DemoWindowPaintsItsChildrenAt96And144Dpi) {
    unsigned int savedDpi = getDPI();
    setDPI(96);
    DemoTop* top = new DemoTop;
    Reference<IWindow> held(top);
    top->setVisible(false);
    top->create(nullptr);
    ASSERT_TRUE(top->isRealized());
    EXPECT_TRUE(top->getData()->flags & IWindow::FlagPaintsItself);

    for (unsigned int dpi : {96u, 144u}) {
        if (dpi != getDPI()) {
            setDPI(dpi);
            top->doDpiChange();
        }
        Point size = top->computeSize(-1, -1);
        top->setBounds(nullptr, Rect(Point(20, 20), size), 0);
        top->setVisible(true);
        top->invalidate(false);
        UpdateWindow(top->getHandle());
        pumpFor(200);
        SCOPED_TRACE(dpi);
        EXPECT_GT(top->label->paints, 0);
        expectPainted(top);
        std::string path =
            std::string(TOLVEX_BINARY_DIR) + "/uikdemo-" + std::to_string(dpi) + ".bmp";
        EXPECT_TRUE(saveScreenshot(top->getHandle(), path)) << path;
    }
    EXPECT_EQ(1, top->dpiChanges);
    // At 144 DPI the label is about one and a half times its 96-DPI height.
    Point labelAt144 = top->label->computeSize(-1, -1);
    EXPECT_GE(labelAt144.y, dpiScale(8) + 14);

    top->destroy();
    pumpFor(20);
    setDPI(savedDpi);
}

TEST(PaintPass, WindowWithoutAreaPaintsNothing) {
    struct Counting : IWindow {
        void paint(IDC*) override { ++paints; }
        int paints = 0;
    };
    Reference<IDC> screen(createScreenDC());
    Reference<Counting> w(new Counting);
    Counting* child = new Counting;
    w->add(child);
    w->setBounds(nullptr, Rect(5, 5, 5, 5), 0);
    w->paintAll(screen);
    EXPECT_EQ(0, w->paints);
    w->setBounds(nullptr, Rect(5, 5, 5, 15), 0); // 0 wide, 10 high: painted
    w->paintAll(screen);
    EXPECT_EQ(1, w->paints);
}

} // namespace

namespace {

// A self-painting window whose WM_PAINT handler the test calls directly.
struct PaintProbe : IWindow {
    void paint(IDC*) override { ++paints; }
    bool paintMessage(LParam* result) { return onPaint(0, 0, result); }
    int paints = 0;
};

// BeginPaint fails for a handle that no longer names a window: the paint is
// skipped instead of drawing through a context that does not exist.
TEST(PaintPass, FailedBeginPaintSkipsThePaint) {
    HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(gone != nullptr);
    DestroyWindow(gone);
    Reference<PaintProbe> w(new PaintProbe);
    w->setBounds(nullptr, Rect(0, 0, 10, 10), 0);
    w->getData()->flags |= IWindow::FlagPaintsItself;
    w->getData()->handle = gone;
    LParam result = 7;
    EXPECT_TRUE(w->paintMessage(&result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, w->paints);
    w->getData()->handle = nullptr;
}

} // namespace
