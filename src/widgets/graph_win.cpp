// The graph window and its legend. Each paint takes one snapshot of the model
// (unless the button is held, which freezes it), draws the grid and one bar
// per sample off-screen, notes the bar nearest the held cursor, and copies
// the picture out once.
#include <windows.h>

#include "uik/dc.h"
#include "uik/gdi.h"
#include "widgets/graph.h"
#include "widgets/graph_geometry.h"
#include "widgets/graph_model.h"

namespace {

// Colours for the grid lines, for the read-out boxes' fill and text background, and for the
// cross-hair pen.
const Color GridColour(212, 212, 212);
const Color ReadoutFill(220, 220, 220);
const Color ReadoutLine(128, 128, 128);
// The legend: its distance from the graph's edges, the space inside its
// frame, and each row's colour swatch and the gap after it.
const int LegendMargin = 6;
const int LegendPadding = 4;
const int SwatchWidth = 14;
const int SwatchGap = 4;

// value is the text of the curve's newest sample, written by the graph on each bar paint. It is
// empty for a gap.
struct LegendEntry {
    string name;
    Color colour;
    string value;
};

// A bordered child canvas in the graph's lower-left corner. m_width only grows: it is set by the
// first measurement and widened when a painted line is longer.
class GraphLegend : public IWindow {
public:
    GraphLegend() : m_width(0) {}

    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(WS_CHILD | WS_BORDER), 0, false, nullptr);
    }

    bool onMsg(unsigned int msg, WParam, LParam, LParam* result) override {
        if (msg != WM_PAINT)
            return false;
        paintLegend();
        *result = 0;
        return true;
    }

    Point computeSize(int, int) override {
        // Uses a window DC once the legend is realized and the screen's before that. Without
        // either, the size falls back to m_width and 16-pixel rows.
        Reference<IDC> dc(isRealized() ? createWindowDC(this) : createScreenDC());
        int textWidth = m_width;
        int rowHeight = 16;
        if (dc) {
            dc->selectFont(getDefaultGUIFont());
            for (unsigned int i = 0; i < m_entries.size(); ++i) {
                // " 99" reserves room for a short value beside each name before any value is
                // known.
                Point size = dc->getTextSize(m_entries[i].name + " 99");
                textWidth = size.x > textWidth ? size.x : textWidth;
                rowHeight = size.y > rowHeight ? size.y : rowHeight;
            }
        }
        if (m_width == 0)
            m_width = textWidth;
        int rows = static_cast<int>(m_entries.size());
        // The client size is 4 + 14 + 4 + text + 4 wide and rows × rowHeight + 4 high, covering
        // paint's 2-pixel insets. For example, two 16-pixel rows with 60-pixel text give 86 × 36
        // before the frame is added.
        return clientAreaToFrame(
            Point(LegendPadding + SwatchWidth + SwatchGap + textWidth + LegendPadding,
                  rowHeight * rows + 4));
    }

    void addEntry(string const& name, Color const& colour) {
        LegendEntry entry;
        entry.name = name;
        entry.colour = colour;
        m_entries.push_back(entry);
    }

    unsigned int entryCount() const { return m_entries.size(); }
    Color colourOf(unsigned int i) const { return m_entries[i].colour; }
    void setValue(unsigned int i, string const& value) { m_entries[i].value = value; }

private:
    void paintLegend() {
        Reference<IDC> target(createPaintDC(this));
        if (!target)
            return;
        Rect client = getClientAreaBounds();
        Reference<IDC> dc(createBitmapDC(target, client));
        if (!dc)
            return;
        SysColor text(COLOR_WINDOWTEXT);
        dc->selectFont(getDefaultGUIFont());
        dc->setTextColor(text);
        dc->setBkMode(TRANSPARENT);
        dc->selectPen(createPen(text));
        // The background is filled before the empty check, so a legend without entries shows
        // blank.
        dc->fillRect(client, createSolidBrush(SysColor(COLOR_WINDOW)));
        Rect inner = client;
        inner.narrow(Insets(LegendPadding, 2, LegendPadding, 2));
        if (m_entries.empty())
            return;
        // Rows share the inner height evenly, and each is centred by the first entry's text
        // height. Inner height 32 over 2 entries gives 16-pixel rows, and 13-pixel text starts 1
        // pixel down.
        int rowHeight = inner.height() / static_cast<int>(m_entries.size());
        int textHeight = dc->getTextSize(m_entries[0].name).y;
        int y = inner.top + (rowHeight - textHeight) / 2;
        bool grown = false;
        for (unsigned int i = 0; i < m_entries.size(); ++i) {
            LegendEntry const& e = m_entries[i];
            Rect swatch(Point(inner.left, y), Point(SwatchWidth, textHeight));
            dc->drawRect(swatch);
            swatch.narrow(Insets(1, 1, 1, 1));
            dc->fillRect(swatch, createSolidBrush(e.colour));
            string line = e.name + " " + e.value;
            dc->textOut(inner.left + SwatchWidth + SwatchGap, y, line);
            int width = dc->getTextSize(line).x;
            // A line wider than any seen widens m_width. After the loop the legend is resized in
            // place (SWP_NOMOVE) to computeSize's new width.
            if (width > m_width) {
                m_width = width;
                grown = true;
            }
            y += rowHeight;
        }
        if (grown) {
            Rect b = getBounds();
            setBounds(nullptr, Rect(Point(b.left, b.top), computeSize(-1, -1)), SWP_NOMOVE);
        }
    }

    vector<LegendEntry> m_entries;
    int m_width;
};

class Graph : public IGraph {
public:
    // Holds a reference on the model and adds the legend as its only child at construction.
    explicit Graph(IGraphModel* model)
        : m_model(model), m_legend(new GraphLegend()), m_maximum(0), m_held(false), m_hitX(-1),
          m_hitY(-1), m_hitTime(0), m_hitValue(0) {
        add(m_legend);
    }

    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(WS_CHILD | WS_CLIPCHILDREN), WS_EX_CLIENTEDGE, false,
                     nullptr);
    }

    // lParam is read as the cursor point, which is meaningful only for the mouse messages. Every
    // message returns false.
    bool onMsg(unsigned int msg, WParam, LParam lParam, LParam*) override {
        Point p(static_cast<long>(lParam));
        switch (msg) {
        case WM_PAINT:
            paintGraph();
            break;
        case WM_LBUTTONDOWN:
            // Pressing freezes the snapshot and clears the old hit, so no read-out shows until a
            // bar paint finds one under the cursor. The cursor is captured here and released on
            // button up.
            m_held = true;
            m_cursor = p;
            m_hitX = m_hitY = -1;
            captureCursor();
            invalidate(false);
            break;
        case WM_MOUSEMOVE:
            if (m_held) {
                m_cursor = p;
                invalidate(false);
            }
            break;
        case WM_LBUTTONUP:
            m_held = false;
            releaseCursor();
            invalidate(false);
            break;
        default:
            break;
        }
        return false;
    }

    void layout() override {
        Rect client = getClientAreaBounds();
        Point size = m_legend->computeSize(-1, -1);
        // Clear of the graph's edges, so the legend's frame shows whole.
        m_legend->setBounds(
            nullptr, Rect(Point(LegendMargin, client.height() - LegendMargin - size.y), size), 0);
        // Each sample takes curves + 1 pixels, one per curve plus a gap, matching step in
        // paintGraph. Width 600 with 2 curves asks for 200 samples, which the sliding model raises
        // to its 300 minimum.
        m_model->setWindow(static_cast<unsigned int>(client.width()) /
                           (m_model->getCurveCount() + 1));
        invalidate(false);
    }

    Point computeSize(int width, int height) override {
        return Point(width > 200 ? width : 200, height > 80 ? height : 80);
    }

    void addCurve(string const& name, Color const& colour) override {
        // Only the legend grows here. Model curves past the last entry are drawn in black and get
        // no legend text.
        m_legend->addEntry(name, colour);
    }

private:
    void takeSnapshot() {
        // Copies every sample in the range, so a held paint reuses the same values while the model
        // changes. Sample i of curve c belongs to time range.left + i.
        m_range = m_model->getRange();
        m_maximum = m_model->getMaxValue();
        unsigned int curves = m_model->getCurveCount();
        unsigned int first = static_cast<unsigned int>(m_range.left);
        unsigned int count = static_cast<unsigned int>(m_range.right - m_range.left);
        m_samples.clear();
        m_samples.resize(curves);
        for (unsigned int c = 0; c < curves; ++c) {
            m_samples[c].resize(count);
            for (unsigned int i = 0; i < count; ++i)
                m_samples[c][i] = m_model->getValue(c, first + i);
        }
    }

    void paintGraph() {
        Reference<IDC> target(createPaintDC(this));
        if (!target)
            return;
        Rect client = getClientAreaBounds();
        Reference<IDC> dc(createBitmapDC(target, client));
        if (!dc)
            return;
        dc->fillRect(client, createSolidBrush(SysColor(COLOR_WINDOW)));
        if (!m_held)
            takeSnapshot();
        // An empty range leaves only the background.
        if (m_range.right <= m_range.left)
            return;
        int w = client.width(), h = client.height();
        int step = static_cast<int>(m_samples.size()) + 1;
        // The grid is drawn even when graphDrawsBars refuses bars because the graph is too low or
        // the maximum is 0.
        paintGrid(dc, w, h, step);
        if (graphDrawsBars(h, m_maximum))
            paintBars(dc, w, h, step);
        if (m_held && m_hitX >= 0 && m_hitY >= 0)
            paintReadout(dc, w, h);
    }

    void paintGrid(IDC* dc, int w, int h, int step) {
        dc->selectPen(createPen(GridColour));
        // Vertical lines stay on times that are multiples of 5. With width 600, range end 1003 and
        // step 3, the first is at 600 − 3 × 3 = 591, then every 15 pixels leftwards.
        for (int x = graphFirstGridX(w, static_cast<unsigned int>(m_range.right), step); x >= 0;
             x -= 5 * step)
            dc->drawLine(x, 0, x, h);
        // Horizontal lines use the same 5 × step spacing, counted up from the bottom.
        for (int y = h - 5 * step; y >= 0; y -= 5 * step)
            dc->drawLine(0, y, w, y);
    }

    void paintBars(IDC* dc, int w, int h, int step) {
        int count = m_range.right - m_range.left;
        // The newest sample's slot ends at the right edge. With width 600, 200 samples and step 3,
        // start is 0 and curve 1's newest bar is at x = 0 + 1 + 597 + 1 = 599.
        int start = w - count * step;
        // Bars run from h − 1 up to a top within span = h − 2, so a zero draws a two-pixel stub
        // and the maximum reaches y = 0.
        int span = h - 2;
        unsigned int best = ~0u;
        for (unsigned int c = 0; c < m_samples.size(); ++c) {
            vector<unsigned long long> const& curve = m_samples[c];
            if (c < m_legend->entryCount()) {
                unsigned long long newest = curve.empty() ? GRAPH_NO_VALUE : curve.back();
                m_legend->setValue(c, newest == GRAPH_NO_VALUE ? string()
                                                               : m_model->formatValue(newest));
            }
            dc->selectPen(
                createPen(c < m_legend->entryCount() ? m_legend->colourOf(c) : Color(0, 0, 0)));
            for (unsigned int i = 0; i < curve.size(); ++i) {
                unsigned long long v = curve[i];
                if (v == GRAPH_NO_VALUE)
                    continue;
                int x = start + static_cast<int>(c) + static_cast<int>(i) * step + 1;
                int y = graphBarTop(v, m_maximum, span);
                dc->drawLine(x, h - 1, x, y);
                // The hit is the bar whose columns x and x + 1 contain the cursor's x and whose
                // top is nearest its y. best starts at the largest unsigned value, so the first
                // such bar always wins.
                unsigned int distance =
                    static_cast<unsigned int>(m_cursor.y > y ? m_cursor.y - y : y - m_cursor.y);
                if (x <= m_cursor.x && m_cursor.x <= x + 1 && distance < best) {
                    m_hitX = x;
                    m_hitY = y;
                    m_hitTime = static_cast<unsigned int>(m_range.left) + i;
                    m_hitValue = v;
                    best = distance;
                }
            }
        }
        // Repaints the legend with the values just set.
        m_legend->invalidate(false);
    }

    void paintReadout(IDC* dc, int w, int h) {
        dc->selectBrush(createSolidBrush(ReadoutFill));
        dc->setBkColor(ReadoutFill);
        dc->selectPen(createPen(ReadoutLine));
        dc->selectFont(getDefaultGUIFont());
        // The cross-hair passes through the top of the hit bar.
        dc->drawLine(m_hitX, 0, m_hitX, h);
        dc->drawLine(0, m_hitY, w, m_hitY);
        Point client(w, h);
        Point hit(m_hitX, m_hitY);
        string timeText = m_model->formatTime(m_hitTime);
        string valueText = m_model->formatValue(m_hitValue);
        // The helpers place each box. Its text is inset 2 by 1 pixels, half the padding that
        // boxSize adds.
        Rect valueBox = graphValueBox(hit, boxSize(dc, valueText), client);
        dc->fillRect(valueBox, createSolidBrush(ReadoutFill));
        dc->textOut(valueBox.left + 2, valueBox.top + 1, valueText);
        Rect timeBox = graphTimeBox(hit, boxSize(dc, timeText), client);
        dc->fillRect(timeBox, createSolidBrush(ReadoutFill));
        dc->textOut(timeBox.left + 2, timeBox.top + 1, timeText);
    }

    static Point boxSize(IDC* dc, string const& text) {
        Point size = dc->getTextSize(text);
        return Point(size.x + 4, size.y + 2);
    }

    Reference<IGraphModel> m_model;
    Reference<GraphLegend> m_legend;
    Rect m_range;
    unsigned long long m_maximum;
    vector<vector<unsigned long long>> m_samples;
    bool m_held;
    Point m_cursor;
    int m_hitX, m_hitY;
    unsigned int m_hitTime;
    unsigned long long m_hitValue;
};

} // namespace

IGraph* createGraph(IGraphModel* model) {
    return new Graph(model);
}
