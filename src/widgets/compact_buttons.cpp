// The compact buttons (see compact_buttons.h); the bands come from
// compact_buttons_geometry.
#include <windows.h>

#include "widgets/compact_buttons.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "widgets/compact_buttons_geometry.h"
#include "widgets/listener_list.h"
#include "widgets/self_hold.h"
#include "uik/tooltip.h"

namespace {

// Per-button state. Buttons start enabled, with no tooltip and no listeners.
struct Button {
    Button() : enabled(true) {}
    bool enabled;
    string tooltip;
    ListenerList listeners;
};

class CompactButtons : public ICompactButtons {
public:
    // m_pressed and m_hover hold a button index, or -1 for none.
    CompactButtons(IIcon* icon, IIcon* disabledIcon, unsigned int count)
        : m_icon(icon), m_disabledIcon(disabledIcon), m_buttons(count), m_pressed(-1), m_hover(-1) {
    }

    void setIcon(IIcon* icon) override {
        m_icon = icon;
        invalidate(false);
    }
    // Indexes outside the count are ignored, here and in the other per-button setters.
    void setButtonEnabled(unsigned int index, bool enabled) override {
        if (index < m_buttons.size())
            m_buttons[index].enabled = enabled;
    }
    void setButtonTooltip(unsigned int index, string const& text) override {
        if (index < m_buttons.size())
            m_buttons[index].tooltip = text;
    }
    void addButtonListener(unsigned int index, EventListener* listener) override {
        if (index < m_buttons.size())
            m_buttons[index].listeners.add(listener);
    }
    void removeButtonListener(unsigned int index, EventListener* listener) override {
        if (index < m_buttons.size())
            m_buttons[index].listeners.remove(listener);
    }

    void realize(IWindow* parent) override { createLightweight(parent); }
    Point computeSize(int, int) override { return measured(); }
    int getBaseline(int) override { return measured().y - (emsToPixels(0.1f) + 1); }
    void dpiChanged() override { m_measured = Point(0, 0); }
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override { return onLButtonDown(keys, pt); }
    bool onMouseMove(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    IWindow* getTooltipWindow(Point const& pt) override {
        int i = buttonAt(pt);
        // buttonAt gives -1 over disabled buttons, so they show no tooltip either.
        if (i < 0 || m_buttons[static_cast<unsigned int>(i)].tooltip.empty())
            return nullptr;
        return createTooltip(m_buttons[static_cast<unsigned int>(i)].tooltip);
    }

private:
    // The size is cached, and Point(0,0) means not yet measured; dpiChanged resets it so the next
    // call measures with the new scale.
    Point measured() {
        if (m_measured == Point(0, 0))
            m_measured = Point(dpiScale(16) + emsToPixels(0.1f), dpiScale(16) + 2);
        return m_measured;
    }
    int buttonAt(Point const& pt) {
        vector<bool> enabled;
        for (unsigned int i = 0; i < m_buttons.size(); ++i)
            enabled.push_back(m_buttons[i].enabled);
        Rect c = getClientAreaBounds();
        // Disabled buttons make compactButtonAt answer -1, so they react neither to the pointer
        // nor to clicks.
        return compactButtonAt(pt, Point(c.left, c.top), measured(), m_buttons.size(),
                               enabled.data());
    }
    void drawFrame(IDC* dc, int index, bool sunken);

    Reference<IIcon> m_icon;
    Reference<IIcon> m_disabledIcon;
    Point m_measured;
    vector<Button> m_buttons;
    int m_pressed;
    int m_hover;
};

void CompactButtons::drawFrame(IDC* dc, int index, bool sunken) {
    Rect c = getClientAreaBounds();
    Rect frame = compactButtonFrame(static_cast<unsigned int>(index), Point(c.left, c.top),
                                    measured(), m_buttons.size());
    Reference<IPen> shadow(createPen(SysColor(COLOR_BTNSHADOW)));
    Reference<IPen> light(createPen(SysColor(COLOR_BTNHIGHLIGHT)));
    // Sunken swaps the two pens: shadow on the top-left and light on the bottom-right.
    dc->selectPen(sunken ? shadow : light);
    dc->drawTopLeftEdges(frame);
    dc->selectPen(sunken ? light : shadow);
    dc->drawBottomRightEdges(frame);
}

void CompactButtons::paint(IDC* dc) {
    Rect c = getClientAreaBounds();
    dc->fillRect(c, Reference<IBrush>(createSolidBrush(SysColor(COLOR_BTNFACE))));
    // The disabled icon is used when the whole widget is disabled; the icon is centred vertically.
    IIcon* icon = isEnabled() ? m_icon.get() : m_disabledIcon.get();
    int size = dpiScale(16);
    if (icon)
        dc->drawIcon(c.left, c.top + (c.height() - size) / 2, icon, size);
    // The pressed button is sunken only while the pointer is still on it and raised once the
    // pointer leaves. Without a press, the hovered button is raised.
    if (m_pressed >= 0)
        drawFrame(dc, m_pressed, m_pressed == m_hover);
    else if (m_hover >= 0)
        drawFrame(dc, m_hover, false);
}

bool CompactButtons::onLButtonDown(int, Point const& pt) {
    m_pressed = buttonAt(pt);
    // Capture is taken only if hovering had not already taken it. A press outside the buttons sets
    // m_pressed to -1.
    if (m_pressed >= 0 && m_hover < 0) {
        m_hover = m_pressed;
        captureCursor();
    }
    invalidate(false);
    return true;
}

bool CompactButtons::onMouseMove(int, Point const& pt) {
    int i = buttonAt(pt);
    if (i >= 0) {
        // Capture is taken on entering a button so that leaving it is seen. It is given up on
        // leaving unless a press still holds it.
        if (m_hover < 0 && m_pressed < 0)
            captureCursor();
        if (i != m_hover) {
            m_hover = i;
            invalidate(false);
        }
    } else if (m_hover >= 0) {
        m_hover = -1;
        invalidate(false);
        if (m_pressed < 0)
            releaseCursor();
    }
    return true;
}

bool CompactButtons::onLButtonUp(int, Point const& pt) {
    // Listeners may drop the last reference to the widget; the hold keeps it alive until the
    // handler returns.
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (m_pressed >= 0) {
        int i = buttonAt(pt);
        if (i == m_pressed) {
            // Capture is released before the listeners run and is taken again only if the widget
            // is still realized and shown afterwards. A release over another button keeps the
            // capture.
            releaseCursor();
            m_buttons[static_cast<unsigned int>(i)].listeners.fireWidgetEvent(this);
            if (isRealized() && isShown())
                captureCursor();
        } else if (i < 0) {
            releaseCursor();
        }
    }
    m_pressed = -1;
    invalidate(false);
    return true;
}

} // namespace

ICompactButtons* createCompactButtons(IIcon* icon, IIcon* disabledIcon, unsigned int count) {
    return new CompactButtons(icon, disabledIcon, count);
}
