// The separator (see separator.h): the line runs e = emsToPixels(0.1) in
// from its sides across the line and one pixel in along it.
#include <windows.h>

#include "widgets/separator.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/window.h"

namespace {

class Separator : public IWindow {
public:
    explicit Separator(bool vertical) : m_vertical(vertical) {}

    void realize(IWindow* parent) override { createLightweight(parent); }

    Point computeSize(int width, int height) override {
        // The line is two pixels wide and sits e pixels in from each side across it, so the
        // thickness is 2 * (e + 1); with e = 1 that gives 4 pixels.
        int thickness = 2 * (emsToPixels(0.1f) + 1);
        // Along the line the separator takes whatever length the caller offers, and a negative
        // offer becomes 0.
        if (m_vertical)
            return Point(thickness, height > 0 ? height : 0);
        return Point(width > 0 ? width : 0, thickness);
    }

    void paint(IDC* dc) override {
        Color face = SysColor(COLOR_BTNFACE);
        Rect r = getClientAreaBounds();
        // The whole area is filled with the button face first, so the margins around the line
        // match the surroundings.
        dc->fillRect(r, Reference<IBrush>(createSolidBrush(face)));
        int e = emsToPixels(0.1f);
        // Narrows by e across the line and by one pixel along it, so the line stops one pixel
        // short of each end.
        r.narrow(m_vertical ? Insets(e, 1, e, 1) : Insets(1, e, 1, e));
        Reference<IPen> light(createPen(face.brightness(150)));
        Reference<IPen> dark(createPen(face.brightness(80)));
        // The lighter pen draws the first pixel row or column and the darker pen the one next to
        // it; both are derived from the face colour.
        dc->selectPen(light);
        if (m_vertical)
            dc->drawLine(r.left, r.top, r.left, r.bottom);
        else
            dc->drawLine(r.left, r.top, r.right, r.top);
        dc->selectPen(dark);
        if (m_vertical)
            dc->drawLine(r.left + 1, r.top, r.left + 1, r.bottom);
        else
            dc->drawLine(r.left, r.top + 1, r.right, r.top + 1);
    }

private:
    bool m_vertical;
};

} // namespace

IWindow* createSeparator(bool vertical) {
    return new Separator(vertical);
}
