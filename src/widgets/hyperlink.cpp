// The hyperlink (see hyperlink.h). It takes no mouse capture: a release
// reaches it only over the hyperlink itself.
#include <windows.h>

#include "widgets/hyperlink.h"

#include "uik/dc.h"
#include "uik/gdi.h"
#include "widgets/widget_event.h"
#include "widgets/widget_metrics.h"

Hyperlink::Hyperlink(string const& text) : m_text(text), m_pressed(false) {}

void Hyperlink::setListener(EventListener* listener) {
    m_listener = listener;
}

void Hyperlink::realize(IWindow* parent) {
    createLightweight(parent);
}

// Measured once and cached until dpiChanged or setText zeroes it; the offered size is ignored.
Point Hyperlink::computeSize(int, int) {
    if (m_measured == Point(0, 0))
        m_measured = textExtent(this, getDefaultGUIFont(), m_text);
    return m_measured;
}

void Hyperlink::paint(IDC* dc) {
    Rect r = getClientAreaBounds();
    // Magenta while pressed, blue otherwise; the underline uses the same colour.
    Color colour = m_pressed ? Color(255, 0, 255) : Color(0, 0, 255);
    dc->selectFont(getDefaultGUIFont());
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(colour);
    dc->textOut(r.left, r.top, m_text);
    dc->selectPen(Reference<IPen>(createPen(colour)));
    // The underline spans the full width on the bottom pixel row.
    dc->drawLine(r.left, r.bottom - 1, r.right, r.bottom - 1);
}

CursorHandle Hyperlink::getCursor(Point const&) {
    // Loaded once per process on first use and shared by every hyperlink.
    static HCURSOR hand = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND));
    return hand;
}

bool Hyperlink::onLButtonDown(int, Point const&) {
    m_pressed = true;
    invalidate(false);
    return true;
}

bool Hyperlink::onLButtonUp(int, Point const&) {
    m_pressed = false;
    invalidate(false);
    // Fires on any release that reaches the hyperlink, without checking m_pressed; the local
    // reference keeps the listener alive if it clears itself.
    if (m_listener) {
        Reference<EventListener> listener(m_listener);
        Reference<IBase> event(createWidgetEvent(this));
        listener->onEvent(event);
    }
    return true;
}

void Hyperlink::dpiChanged() {
    m_measured = Point(0, 0);
}

void Hyperlink::setText(string const& text) {
    if (text == m_text)
        return;
    m_text = text;
    // The IWindow text is emptied; painting and measuring use m_text.
    IWindow::setText(string());
    m_measured = Point(0, 0);
    invalidate(false);
}
