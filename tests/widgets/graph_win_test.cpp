// The graph window under Wine: the window it asks of its model, bars that
// reach the top at the maximum and mark only the bottom row at 0, nothing but
// the grid without a maximum, a held picture that takes no new snapshot, and
// the graph.png screenshot of two curves with the read-out held.
#include <windows.h>

#include "uik/app.h"
#include "widgets/graph.h"
#include "widgets/graph_model.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void pump(int ms = 0) {
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            processNextMessage();
        if (ms)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount() - start < static_cast<DWORD>(ms));
}

// A shown top-level window whose one child fills it.
class Host : public IWindow {
public:
    void realize(IWindow*) override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            createWindowClass("graphtest_host", 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                              nullptr, 0, 0);
        }
        createWindow(nullptr, "graphtest_host", WS_POPUP, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        if (IWindow* child = getChild(nullptr))
            child->setBounds(nullptr, getClientAreaBounds(), 0);
    }
};

// Passes everything to a sliding model, counting snapshots and keeping the
// window it was given.
class WatchedModel : public IGraphModel {
public:
    explicit WatchedModel(unsigned int curves) : inner(createSlidingGraphModel(curves, " pps")) {}
    unsigned int getCurveCount() override { return inner->getCurveCount(); }
    Rect getRange() override {
        ++snapshots;
        return inner->getRange();
    }
    unsigned long long getMaxValue() override { return inner->getMaxValue(); }
    void setWindow(unsigned int samples) override {
        window = samples;
        inner->setWindow(samples);
    }
    unsigned long long getValue(unsigned int c, unsigned int t) override {
        return inner->getValue(c, t);
    }
    string formatValue(unsigned long long v) override { return inner->formatValue(v); }
    string formatTime(unsigned int t) override { return inner->formatTime(t); }
    void setValue(unsigned int c, unsigned int t, unsigned long long v) override {
        inner->setValue(c, t, v);
    }

    Reference<IGraphModel> inner;
    int snapshots = 0;
    unsigned int window = 0;
};

class GraphWindow : public ::testing::Test {
protected:
    void open(IGraph* graph, int width, int height) {
        host = new Host();
        host->add(graph);
        host->create(nullptr);
        host->setBounds(nullptr, Rect(Point(60, 60), Point(width, height)), 0);
        SetForegroundWindow(host->getHandle());
        UpdateWindow(host->getHandle());
        pump(30);
    }
    void TearDown() override {
        if (host)
            host->destroy();
        pump();
    }

    COLORREF pixel(IWindow* window, int x, int y) {
        UpdateWindow(window->getHandle());
        HDC dc = GetDC(window->getHandle());
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window->getHandle(), dc);
        return c;
    }

    Reference<Host> host;
};

const Color Red(220, 0, 0);
const Color Blue(0, 0, 200);

TEST_F(GraphWindow, AsksItsWindowAndKeepsTheModelsMinimum) {
    WatchedModel* model = new WatchedModel(2);
    IGraph* graph = createGraph(model);
    EXPECT_EQ(Point(200, 80), graph->computeSize(-1, -1));
    EXPECT_EQ(Point(640, 300), graph->computeSize(640, 300));
    for (unsigned int t = 1000; t < 1400; ++t)
        model->setValue(t % 2, t, t);
    open(graph, 604, 200); // 600 client pixels inside the client edge
    Rect client = graph->getClientAreaBounds();
    EXPECT_EQ(static_cast<unsigned int>(client.width()) / 3, model->window);
    EXPECT_EQ(300, model->getRange().width()) << "the sliding model keeps 300 s";
}

TEST_F(GraphWindow, BarsReachTheTopAtTheMaximumAndTheBottomRowAtZero) {
    WatchedModel* model = new WatchedModel(1);
    IGraph* graph = createGraph(model);
    graph->addCurve("in", Red);
    model->setValue(0, 100, 0);
    model->setValue(0, 101, 500);
    open(graph, 300, 120);
    Rect client = graph->getClientAreaBounds();
    int w = client.width(), h = client.height();
    COLORREF red = RGB(220, 0, 0);
    // Newest sample at the right edge: two pixels a sample.
    int top = w - 1, zero = w - 3;
    EXPECT_EQ(red, pixel(graph, top, 1));
    EXPECT_EQ(red, pixel(graph, top, h - 1));
    EXPECT_EQ(red, pixel(graph, zero, h - 1));
    EXPECT_NE(red, pixel(graph, zero, h - 2));
}

TEST_F(GraphWindow, NoMaximumDrawsOnlyTheGrid) {
    WatchedModel* model = new WatchedModel(1);
    IGraph* graph = createGraph(model);
    graph->addCurve("in", Red);
    model->setValue(0, 100, 0);
    model->setValue(0, 101, 0);
    open(graph, 300, 120);
    Rect client = graph->getClientAreaBounds();
    EXPECT_NE(RGB(220, 0, 0), pixel(graph, client.width() - 1, client.height() - 1));
}

TEST_F(GraphWindow, HeldPictureTakesNoSnapshot) {
    WatchedModel* model = new WatchedModel(1);
    IGraph* graph = createGraph(model);
    graph->addCurve("in", Red);
    for (unsigned int t = 0; t < 50; ++t)
        model->setValue(0, t, t);
    open(graph, 300, 120);
    HWND hwnd = graph->getHandle();
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 60));
    pump(20);
    int held = model->snapshots;
    model->setValue(0, 50, 999);
    graph->invalidate(false);
    PostMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 40));
    pump(20);
    EXPECT_EQ(held, model->snapshots);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 40));
    pump(20);
    EXPECT_GT(model->snapshots, held);
}

bool writePNG(HWND hwnd, std::string const& path) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    HDC dc = GetDC(hwnd);
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            raw.insert(raw.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    ReleaseDC(hwnd, dc);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    if (compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(size);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&png](char const* type, std::vector<unsigned char> const& data) {
        unsigned int n = static_cast<unsigned int>(data.size());
        png.insert(png.end(),
                   {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                    static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
        size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
        png.insert(png.end(),
                   {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                    static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)});
    };
    std::vector<unsigned char> header = {0,
                                         0,
                                         static_cast<unsigned char>(w >> 8),
                                         static_cast<unsigned char>(w),
                                         0,
                                         0,
                                         static_cast<unsigned char>(h >> 8),
                                         static_cast<unsigned char>(h),
                                         8,
                                         2,
                                         0,
                                         0,
                                         0};
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(png.data(), png.size(), 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

TEST_F(GraphWindow, ScreenshotWithTwoCurvesAndTheReadoutHeld) {
    IGraphModel* model = createDataRateGraphModel(2);
    IGraph* graph = createGraph(model);
    graph->addCurve("rx", Blue);
    graph->addCurve("tx", Red);
    for (unsigned int t = 5000; t < 5300; ++t) {
        double s = static_cast<double>(t);
        model->setValue(0, t, static_cast<unsigned long long>(4e6 + 3e6 * std::sin(s / 17)));
        if (t % 37 != 0) // a few seconds without a sample
            model->setValue(1, t, static_cast<unsigned long long>(2e6 + 1.5e6 * std::cos(s / 11)));
    }
    open(graph, 604, 244);
    Rect client = graph->getClientAreaBounds();
    // Press over a bar of the blue curve, a third from the right.
    int x = client.width() - 3 * (client.width() / 9) - 2;
    PostMessageA(graph->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(x, client.height() / 2));
    pump(30);
    std::string dir = std::string(TOLVEX_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(writePNG(graph->getHandle(), dir + "/graph.png"));
    PostMessageA(graph->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, client.height() / 2));
    pump(20);
}

} // namespace
