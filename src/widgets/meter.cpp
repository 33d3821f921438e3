// The meter (see meter.h): segments three pixels apart, lit from the bottom.
#include <windows.h>

#include "widgets/meter.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/tooltip.h"

namespace {

class Meter : public IMeter {
public:
    Meter() : m_value(0) {}

    void setValue(int percent) override {
        // A negative percent becomes a large unsigned value here; the clamp in paint then lights
        // every segment.
        unsigned int value = static_cast<unsigned int>(percent);
        if (value == m_value)
            return;
        m_value = value;
        invalidate(false);
    }
    void setText(string const& text) override { m_text = text; }

    void realize(IWindow* parent) override { createLightweight(parent); }
    Point computeSize(int, int) override {
        return Point(emsToPixels(1.0f) - 1, emsToPixels(1.0f) + 1);
    }
    IWindow* getTooltipWindow(Point const&) override {
        return m_text.empty() ? nullptr : createTooltip(m_text);
    }

    void paint(IDC* dc) override {
        Rect r = getClientAreaBounds();
        Color face = SysColor(COLOR_BTNFACE);
        dc->selectPen(Reference<IPen>(createPen(face.brightness(92))));
        dc->drawTopLeftEdges(r);
        dc->selectPen(Reference<IPen>(createPen(face.brightness(110))));
        dc->drawBottomRightEdges(r);
        r.narrow(Insets(1, 1, 1, 1));
        dc->fillRect(r, Reference<IBrush>(createSolidBrush(Color(49, 109, 25))));
        // One segment per three pixels of inner height; a height of zero or less gives none.
        unsigned int segments = r.height() > 0 ? static_cast<unsigned int>(r.height()) / 3 : 0;
        // Taken in 64 bits so the product cannot overflow. Example: 4 segments at 50% light 2, and
        // the lit rectangle starts 3 * (4 - 2) = 6 pixels below the top.
        unsigned long long lit = static_cast<unsigned long long>(m_value) * segments / 100;
        if (lit > segments)
            lit = segments;
        // Any value above zero lights at least one segment: 10% of 4 segments rounds down to 0 and
        // is raised to 1.
        if (m_value > 0 && lit == 0 && segments > 0)
            lit = 1;
        Rect on(r.left, r.top + 3 * static_cast<int>(segments - lit), r.right, r.bottom);
        dc->fillRect(on, Reference<IBrush>(createSolidBrush(Color(66, 223, 66))));
        dc->selectPen(Reference<IPen>(createPen(Color(49, 81, 25))));
        // Dark lines every three pixels from the top split the fill into segments.
        for (int y = r.top; y < r.bottom; y += 3)
            dc->drawLine(r.left, y, r.right, y);
    }

private:
    string m_text;
    unsigned int m_value;
};

} // namespace

IMeter* createMeter() {
    return new Meter;
}
