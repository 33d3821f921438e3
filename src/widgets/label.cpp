// The label (see label.h). The window text of the IWindow part holds the
// text as shown, ellipsized at each layout; the full text is the label's own.
#include <windows.h>

#include "widgets/label.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "widgets/widget_metrics.h"
#include "uik/tooltip.h"

namespace {

// Pixels below the text line: a tenth of an em and two.
int textPadding() {
    return emsToPixels(0.1f) + 2;
}

} // namespace

// The foreground starts as the system button-text colour.
Label::Label(string const& text, bool leftAligned)
    : m_text(text), m_foreground(SysColor(COLOR_BTNTEXT)), m_leftAligned(leftAligned) {}

void Label::realize(IWindow* parent) {
    createLightweight(parent);
}

void* Label::cast(unsigned int id) {
    if (id == IWindow::ID)
        return static_cast<IWindow*>(this);
    if (id == IStatic::ID)
        return static_cast<IStatic*>(this);
    return nullptr;
}

Point Label::computeSize(int width, int) {
    if (m_measured == Point(0, 0)) {
        // An empty text is measured as "X", so an empty label keeps one line's height.
        Point extent = textExtent(this, getDefaultGUIFont(), m_text.empty() ? "X" : m_text);
        // The padding goes above and below the text; an extent of 40 by 13 with a padding of 3
        // gives (40, 19).
        m_measured = Point(extent.x, extent.y + 2 * textPadding());
    }
    // One pixel wider than the text and at least the offered width, so offering 100 for that label
    // gives (100, 19).
    int w = m_measured.x + 1;
    return Point(width > w ? width : w, m_measured.y);
}

int Label::getBaseline(int) {
    return computeSize(0, 0).y - textPadding();
}

void Label::layout() {
    // Stores the text cut to the current width; paint and getTooltipWindow read it back through
    // getText.
    IWindow::setText(ellipsize(this, getDefaultGUIFont(), m_text, getBounds().width()));
}

void Label::paint(IDC* dc) {
    Rect r = getClientAreaBounds();
    dc->selectFont(getDefaultGUIFont());
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(m_foreground);
    string shown = getText();
    // Before the first layout after a setText, the window text is empty, so paint cuts the full
    // text itself.
    if (shown.empty() && !m_text.empty())
        shown = dc->ellipsizeText(m_text, r.width(), nullptr);
    dc->fillRect(r, Reference<IBrush>(createSolidBrush(SysColor(COLOR_BTNFACE))));
    // A shown text starting with 'W' is drawn one pixel further right.
    int x = r.left + (!shown.empty() && shown[0] == 'W' ? 1 : 0);
    // Bottom-aligned: the text line ends one padding above the bottom edge.
    int y = r.bottom - fontHeight(dc) - textPadding();
    dc->drawText(x, y, shown, r.right - x, false, m_leftAligned);
}

IWindow* Label::getTooltipWindow(Point const&) {
    // A tooltip appears only when the shown text differs from the full text, which includes before
    // the first layout.
    if (getText() == m_text)
        return nullptr;
    return createTooltip(m_text);
}

void Label::dpiChanged() {
    m_measured = Point(0, 0);
}

void Label::setText(string const& text) {
    if (text == m_text)
        return;
    m_text = text;
    // Emptying the shown text keeps the stale cut text from appearing until the next layout.
    IWindow::setText(string());
    m_measured = Point(0, 0);
    invalidate(false);
}

void Label::setForeground(Color const& color) {
    m_foreground = color;
    invalidate(false);
}

IWindow* createLabel(string const& text, bool leftAligned) {
    return new Label(text, leftAligned);
}
