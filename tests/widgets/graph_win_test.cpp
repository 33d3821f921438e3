// The graph window under Wine: the window it asks of its model, bars that
// reach the top at the maximum and mark only the bottom row at 0, nothing but
// the grid without a maximum, a held picture that takes no new snapshot, and
// a screenshot of two fixed curves with the read-out held, checked for both
// curves, the cross-hair and the legend (graph.png itself comes from the live
// end-to-end test).
#include <windows.h>

#include "widget_gui.h"
#include "widgets/graph.h"
#include "widgets/graph_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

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
        host = new wgui::Host(Rect(Point(60, 60), Point(width, height)));
        host->fillWithChild = true;
        host->add(graph);
        wgui::open(host);
        wgui::pumpFor(30);
    }
    void TearDown() override {
        if (host)
            host->destroy();
        wgui::pump();
    }

    COLORREF pixel(IWindow* window, int x, int y) {
        UpdateWindow(window->getHandle());
        return wgui::pixelAt(window->getHandle(), Point(x, y));
    }

    Reference<wgui::Host> host;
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
    wgui::pumpFor(20);
    int held = model->snapshots;
    model->setValue(0, 50, 999);
    graph->invalidate(false);
    PostMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 40));
    wgui::pumpFor(20);
    EXPECT_EQ(held, model->snapshots);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 40));
    wgui::pumpFor(20);
    EXPECT_GT(model->snapshots, held);
}

// How many pixels of the picture have the colour.
int countOf(wgui::Picture const& picture, Color const& colour) {
    int n = 0;
    for (COLORREF c : picture.pixels)
        n += c == colour.value();
    return n;
}

// The longest run of the colour down a column (vertical) or along a row,
// and where it lies.
struct Line {
    int at = -1;
    int length = 0;
};
Line longestLine(wgui::Picture const& picture, Color const& colour, bool vertical) {
    Line best;
    int across = vertical ? picture.area.width() : picture.area.height();
    int along = vertical ? picture.area.height() : picture.area.width();
    for (int a = 0; a < across; ++a) {
        int n = 0;
        for (int b = 0; b < along; ++b)
            n += picture.at(vertical ? Point(a, b) : Point(b, a)) == colour.value();
        if (n > best.length)
            best = {a, n};
    }
    return best;
}

const Color ReadoutLine(128, 128, 128);
const Color ReadoutFill(220, 220, 220);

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
    wgui::pumpFor(30);
    UpdateWindow(graph->getHandle());
    wgui::Picture picture = wgui::captureClient(graph->getHandle());
    EXPECT_TRUE(wgui::savePNG(picture, wgui::screenshotDir() + "/graph-fixed.png"));
    // The scene: bars of both curves, and the held read-out's cross-hair
    // through the bar nearest the press, across the whole graph, with its
    // two boxes.
    EXPECT_GT(countOf(picture, Blue), client.width());
    EXPECT_GT(countOf(picture, Red), client.width() / 2);
    Line down = longestLine(picture, ReadoutLine, true);
    Line across = longestLine(picture, ReadoutLine, false);
    EXPECT_NEAR(x, down.at, 3);
    EXPECT_GT(down.length, client.height() * 2 / 3);
    EXPECT_GT(across.length, client.width() * 2 / 3);
    EXPECT_GT(countOf(picture, ReadoutFill), 100) << "the time and value boxes";
    // The legend: one window in the lower-left corner with both swatches.
    HWND legend = GetWindow(graph->getHandle(), GW_CHILD);
    ASSERT_NE(nullptr, legend);
    EXPECT_TRUE(IsWindowVisible(legend));
    wgui::Picture swatches = wgui::captureClient(legend);
    EXPECT_GT(countOf(swatches, Blue), 0);
    EXPECT_GT(countOf(swatches, Red), 0);
    PostMessageA(graph->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, client.height() / 2));
    wgui::pumpFor(20);
    // Released, the cross-hair goes.
    UpdateWindow(graph->getHandle());
    EXPECT_LT(longestLine(wgui::captureClient(graph->getHandle()), ReadoutLine, true).length,
              client.height() / 3);
}

} // namespace
