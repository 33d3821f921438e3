// The header (see header.h). The content child is added with add(); the
// title band is the heading's height at the top of the client area.
#include <windows.h>

#include "widgets/header.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/field_table.h"
#include "uik/gdi.h"
#include "uik/invariant.h"
#include "uik/pane_child.h"
#include "widgets/self_hold.h"
#include "widgets/widget_event.h"
#include "widgets/widget_metrics.h"

namespace {

// A second listener is a broken invariant at this line of the widget file.
unsigned int const SecondListenerLine = 4361;

// Narrows a 64-bit size to an int clamped to 0 through MaximumWindowSize; for example -5 gives 0,
// and anything above the maximum gives the maximum.
int clampSize(long long v) {
    return v > MaximumWindowSize ? +MaximumWindowSize : v < 0 ? 0 : static_cast<int>(v);
}

class Header : public IHeader, public IFieldTable {
public:
    explicit Header(string const& title) : m_title(title), m_table(nullptr), m_pressed(false) {}

    void setIcon(IIcon* icon) override {
        m_icon = icon;
        invalidate(false);
    }
    // A listener already set triggers toolkitAssert at SecondListenerLine before the new one is
    // stored.
    void setListener(EventListener* listener) override {
        if (m_listener)
            toolkitAssert("uik/widget", SecondListenerLine);
        m_listener = listener;
    }
    // Clears only when the pointer matches, so removing an older listener leaves a newer one in
    // place.
    void removeListener(EventListener* listener) override {
        if (m_listener.get() == listener)
            m_listener = nullptr;
    }
    // Forwards the label-column protocol to the child; a child without IFieldTable yields 0.
    unsigned int minimumColumnWidth() override {
        return m_table ? m_table->minimumColumnWidth() : 0;
    }
    void setColumnWidth(unsigned int width) override {
        if (m_table)
            m_table->setColumnWidth(width);
    }

    void realize(IWindow* parent) override { createLightweight(parent); }
    // IFieldTable is answered only while m_table is set, so the header offers the protocol exactly
    // when its current child does.
    void* cast(unsigned int id) override {
        if (id == IWindow::ID)
            return static_cast<IWindow*>(this);
        if (id == IFieldTable::ID && m_table)
            return static_cast<IFieldTable*>(this);
        return nullptr;
    }
    void add(IWindow* child) override {
        m_child = child;
        // A later add replaces both the child and its table view; a null child or one without
        // IFieldTable leaves m_table null.
        m_table = child ? static_cast<IFieldTable*>(child->cast(IFieldTable::ID)) : nullptr;
        IWindow::add(child);
    }
    Point computeSize(int width, int height) override;
    void layout() override {
        if (!m_child)
            return;
        Rect r = getClientAreaBounds();
        // The child sits below the title band and half an em above the bottom; for example, a
        // client area 200 tall with a heading 20 tall and a half em of 6 gives the child rows 20
        // to 194.
        r.top += headingSize().y;
        r.bottom -= emsToPixels(0.5f);
        m_child->setBounds(nullptr, r, 0);
    }
    // Subtracts the same padding below the text line as the label's textPadding.
    int getBaseline(int) override { return computeSize(0, 0).y - (emsToPixels(0.1f) + 2); }
    // Zeroing the cache makes headingSize measure again at the new DPI.
    void dpiChanged() override { m_heading = Point(0, 0); }
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;

private:
    Point headingSize() {
        // (0, 0) means not measured; an empty title is never measured, so the band stays 0 tall
        // and the child starts at the top.
        if (m_heading == Point(0, 0) && !m_title.empty()) {
            int width = textExtent(this, getDefaultGUIFont(), spaced()).x;
            // The heading is the spaced title's width plus 8 wide and 1.1 em tall.
            m_heading = Point(width + 8, emsToPixels(1.1f));
        }
        return m_heading;
    }
    // The spaces widen the opaque text background in paint, so the etched line stops a space short
    // of each end of the title.
    string spaced() {
        string text(" ");
        text += m_title;
        text += " ";
        return text;
    }
    // Full client width and heading height: the area where presses and releases count as clicks.
    Rect titleBand() {
        Rect r = getClientAreaBounds();
        r.bottom = r.top + headingSize().y;
        return r;
    }

    string m_title;
    Point m_heading;
    Reference<IWindow> m_child;
    // Non-owning view obtained from m_child's cast and replaced together with it in add.
    IFieldTable* m_table;
    Reference<IIcon> m_icon;
    Reference<EventListener> m_listener;
    // Set only by a press inside the title band, which also captures the cursor.
    bool m_pressed;
};

Point Header::computeSize(int width, int height) {
    Point hs = headingSize();
    // A bounded offer leaves the child the height below the heading, floored at 0; an unbounded
    // offer passes through unchanged.
    int h = isBoundedOffer(height) ? (height - hs.y > 0 ? height - hs.y : 0) : height;
    if (m_child && m_child->isVisible()) {
        Point cs = m_child->computeSize(width, h);
        if (cs.y != 0) {
            // For example, a child of 100 by 50 under a heading of 80 by 18 with a half em of 6
            // and an offered width of 0 gives (100, 74).
            long long outH = cs.y + hs.y + emsToPixels(0.5f);
            int outW = clampSize(cs.x > hs.x ? cs.x : hs.x);
            return Point(outW > width ? outW : width, clampSize(outH > hs.y ? outH : hs.y));
        }
    }
    // With no visible child, or one reporting zero height, the size is the heading width plus 8
    // more, or the offered width, by the offered height or the heading height, whichever is
    // larger.
    return Point(hs.x + 8 > width ? hs.x + 8 : width, hs.y > h ? hs.y : h);
}

void Header::paint(IDC* dc) {
    Rect r = getClientAreaBounds();
    dc->setBkMode(OPAQUE);
    dc->selectFont(getDefaultGUIFont());
    Reference<IBrush> face(createSolidBrush(SysColor(COLOR_BTNFACE)));
    dc->fillRect(r, face);
    Rect line = r;
    if (!m_title.empty()) {
        TEXTMETRICA tm;
        // Moves the etched line to the middle of the glyph body; with an internal leading of 3 and
        // an ascent of 13 it lies 3 + 5 - 1 = 7 pixels below the top.
        if (dc->getTextMetrics(&tm))
            line.top += tm.tmInternalLeading + (tm.tmAscent - tm.tmInternalLeading) / 2 - 1;
    }
    dc->drawEdge(line, EDGE_ETCHED, BF_TOP);
    int x = r.left + 6;
    if (m_icon) {
        int s = dpiScale(16), c = x + dpiScale(12) / 2, m = dpiScale(13);
        // Blanks a 2-pixel patch of the etched line behind the icon, centred on the icon's column.
        dc->fillRect(Rect(Point(c - m / 2, line.top), Point(m, 2)), face);
        if (isEnabled())
            dc->drawIcon(c - s / 2, line.top - s / 2, m_icon, s);
        else
            dc->drawIconVariant(c - s / 2, line.top - s / 2, m_icon, s);
        // The title starts right after the 16-pixel scaled icon.
        x += s;
    }
    if (!m_title.empty()) {
        dc->setBkColor(SysColor(COLOR_BTNFACE));
        dc->setTextColor(Color(0, 0, 0));
        // Drawn opaque in the face colour at the top, the text covers the etched line beneath it.
        dc->textOut(x, r.top, spaced());
    }
}

bool Header::onLButtonDown(int, Point const& pt) {
    if (titleBand().includes(pt)) {
        m_pressed = true;
        captureCursor();
    }
    return true;
}

bool Header::onLButtonUp(int, Point const& pt) {
    if (!m_pressed)
        return true;
    m_pressed = false;
    // Capture is released before the hit test, so a release outside the band only ends the press.
    releaseCursor();
    if (titleBand().includes(pt) && m_listener) {
        // Keeps the header alive if the listener releases it during the call.
        Reference<IWindow> self(holdWhileCalling<IWindow>(this));
        // A local reference keeps the listener alive even if it calls removeListener.
        Reference<EventListener> listener(m_listener);
        Reference<IBase> event(createWidgetEvent(static_cast<IWindow*>(this)));
        listener->onEvent(event);
    }
    return true;
}

} // namespace

IHeader* createHeader(string const& title) {
    return new Header(title);
}
