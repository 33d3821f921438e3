// The num bar window (see num_bar.h) over its model.
#include <windows.h>

#include "widgets/num_bar.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "widgets/num_bar_model.h"
#include "widgets/static_face.h"
#include "widgets/widget_metrics.h"
#include "uik/tooltip.h"

namespace {

class NumBar : public INumBar, public IStatic {
public:
    NumBar(string const& text, unsigned int widthInChars, int offset, int fullScale,
           vector<unsigned int> const& levels, vector<string> const& labels,
           vector<Color> const& colours)
        : m_foreground(SysColor(COLOR_BTNTEXT)), m_text(text), m_widthInChars(widthInChars),
          m_model(offset, fullScale, levels, labels) {
        // One brush per colour, in band order. With no colours a single light blue brush is added,
        // so the list is never empty and colour index 0 always exists.
        for (unsigned int i = 0; i < colours.size(); ++i)
            m_brushes.push_back(Reference<IBrush>(createSolidBrush(colours[i])));
        if (m_brushes.empty())
            m_brushes.push_back(Reference<IBrush>(createSolidBrush(Color(63, 187, 239))));
    }

    void addValue(unsigned int value) override {
        m_model.addValue(value);
        invalidate(false);
    }

    void realize(IWindow* parent) override { createLightweight(parent); }
    void* cast(unsigned int id) override {
        if (id == IWindow::ID)
            return static_cast<IWindow*>(this);
        if (id == IStatic::ID)
            return static_cast<IStatic*>(this);
        return nullptr;
    }
    Point computeSize(int width, int) override {
        // The caption's box is measured once and kept until setText clears it; the width grows to
        // any larger width offered, the height never.
        if (m_measured == Point(0, 0)) {
            Point content = boxTextExtent(this, m_widthInChars, m_text);
            m_measured = Point(content.x + 4, content.y + 6);
        }
        return Point(width > m_measured.x ? width : m_measured.x, m_measured.y);
    }
    string getText() override { return m_text; }
    void setText(string const& text) override {
        if (text == m_text)
            return;
        m_text = text;
        m_measured = Point(0, 0);
        invalidate(false);
    }
    void setForeground(Color const& color) override {
        m_foreground = color;
        invalidate(false);
    }
    IWindow* getTooltipWindow(Point const&) override {
        return createTooltip(m_model.tooltip(m_text));
    }
    void paint(IDC* dc) override;

private:
    Point m_measured;
    Color m_foreground;
    string m_text;
    unsigned int m_widthInChars;
    NumBarModel m_model;
    vector<Reference<IBrush>> m_brushes;
};

void NumBar::paint(IDC* dc) {
    Rect r = getClientAreaBounds();
    dc->selectFont(getDefaultGUIFont());
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(m_foreground);
    dc->fillRect(r, Reference<IBrush>(createSolidBrush(SysColor(COLOR_BTNFACE))));
    drawSunkenFrame(dc, r);
    r.narrow(Insets(3, 3, 3, 3));
    Point textSize = dc->getTextSize(m_text);
    // A caption starting with 'W' is drawn one pixel further right; the text is centred
    // vertically.
    int x = r.left + (!m_text.empty() && m_text[0] == 'W' ? 1 : 0);
    dc->drawText(x, r.top + (r.height() - textSize.y) / 2, m_text, r.width(), true, true);
    // The bars take the space right of the caption, after a 3-pixel gap.
    r.left += textSize.x + 3;
    vector<unsigned int> const& samples = m_model.samples();
    // The newest sample is drawn first, 0.3 em in from the right edge, and each older one 4 pixels
    // further left (3 wide, 1 apart), until the caption's edge is reached; older samples beyond it
    // are not drawn.
    x = r.right - emsToPixels(0.3f);
    // i-- > 0 walks the indices from the last down to 0 without wrapping the unsigned counter.
    for (unsigned int i = samples.size(); i-- > 0 && x >= r.left; x -= 4) {
        int h = m_model.barHeight(samples[i], r.height());
        // A gap gets height 0 and is skipped, but continue still runs x -= 4, so it leaves an
        // empty slot.
        if (h <= 0)
            continue;
        IBrush* brush =
            m_brushes[m_model.colourIndex(m_model.bandOf(samples[i]), m_brushes.size())];
        // Bars stand on a line one pixel above the bottom of the area.
        dc->fillRect(Rect(Point(x, r.bottom - h - 1), Point(3, h)), brush);
    }
}

} // namespace

INumBar* createNumBar(string const& text, unsigned int widthInChars, int offset, int fullScale,
                      vector<unsigned int> const& levels, vector<string> const& labels,
                      vector<Color> const& colours) {
    return new NumBar(text, widthInChars, offset, fullScale, levels, labels, colours);
}
