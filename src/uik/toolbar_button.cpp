// The toolbar button: painting, mouse and key presses, the drop-down menu,
// the tooltip and the default-button interface.
#include "uik/toolbar_button.h"

#include <windows.h>

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/toolbar_layout.h"
#include "uik/tooltip.h"
#include "uik/window.h"

namespace {

int const DropDownArrowBitmap = 304;
// A press this far right of the left edge opens the menu near the mouse.
int const MenuNearMouseDistance = 100;
// With the button's left edge at 0, a press at x 150 passes MenuNearMouseDistance and opens the
// menu at 130; a press at 60 opens it at 0.
int const MenuLeftOfMouse = 20;

struct DrawingObjects {
    Reference<IPen> light;
    Reference<IPen> shade;
    Reference<IPen> frame;
    Reference<IIcon> arrow;
};

// One set is shared by every button and stays empty until makeToolbarDrawingObjects first fills
// it.
DrawingObjects& drawingObjects() {
    static DrawingObjects objects;
    return objects;
}

Rect narrowed(Rect r, int left, int top, int right, int bottom) {
    return r.narrow(Insets(left, top, right, bottom));
}

} // namespace

void makeToolbarDrawingObjects() {
    DrawingObjects& d = drawingObjects();
    // The pens derive from the current system colours, so this runs again when those change.
    d.light = createPen(SysColor(COLOR_BTNFACE).brightness(105));
    d.shade = createPen(SysColor(COLOR_BTNFACE).brightness(95));
    d.frame = createPen(SysColor(COLOR_BTNSHADOW).brightness(75));
    d.arrow = loadIconFromBitmap(getInstanceHandle(), DropDownArrowBitmap, 0);
}

ToolbarButton::ToolbarButton(int id, string const& text, IIcon* icon, string const& tooltip,
                             unsigned int flags)
    : m_id(id), m_icon(icon), m_text(text), m_tooltip(tooltip), m_flags(flags), m_textWidth(0),
      m_gapSize(-1) {
    // Only buttons with an icon or text take the tab key, so separators never do; replaceText
    // recomputes this.
    IWindow::setTabStop(hasIcon() || hasText());
}

void ToolbarButton::realize(IWindow* parent) {
    createLightweight(parent);
}

void* ToolbarButton::cast(unsigned int id) {
    if (id == IDefaultButton::ID)
        return static_cast<IDefaultButton*>(this);
    return IWindow::cast(id);
}

bool ToolbarButton::replaceText(string const& text) {
    if (text == m_text)
        return false;
    m_text = text;
    IWindow::setTabStop(hasIcon() || hasText());
    invalidate(false);
    return true;
}

void ToolbarButton::setButtonFlag(unsigned int flag, bool on) {
    m_flags = on ? m_flags | flag : m_flags & ~flag;
    // Every flag change repaints the button.
    invalidate(false);
}

bool ToolbarButton::isDefault() {
    return hasButtonFlag(Default);
}

void ToolbarButton::paint(IDC* dc) {
    if (isSeparator())
        return;
    DrawingObjects& objects = drawingObjects();
    int const e = emsToPixels(0.1f);
    Rect r = getBounds();
    // Pressed and checked buttons share the sunken look. The default frame wins over the vertical
    // frame, and the inner light and shade lines show only when the button is raised.
    bool down = hasButtonFlag(Pressed) || hasButtonFlag(Checked);
    dc->setBkMode(TRANSPARENT);
    if (down) {
        dc->fillRect(r, createSolidBrush(SysColor(COLOR_BTNFACE).brightness(90)));
        dc->drawEdge(r, BDR_SUNKENOUTER, BF_RECT);
    } else {
        dc->fillRect(r, createSolidBrush(SysColor(COLOR_BTNFACE)));
        dc->drawEdge(r, EDGE_ETCHED, BF_RECT);
    }
    if (hasButtonFlag(Default)) {
        dc->selectPen(createStockPen(BLACK_PEN));
        dc->drawRect(narrowed(r, 0, 0, 1, 1));
    } else if (hasButtonFlag(InVertical) && !down) {
        dc->selectPen(objects.frame);
        dc->drawRect(narrowed(r, 0, 0, 1, 1));
    }
    if (!down) {
        Rect inner = narrowed(r, 2, 2, 2, 2);
        dc->selectPen(objects.light);
        dc->drawTopLeftEdges(inner);
        dc->selectPen(objects.shade);
        dc->drawBottomRightEdges(inner);
    }
    Rect content = narrowed(r, e + 4, e + 4, e + 4, e + 5);
    // The icon is drawn d to the left of the content, and the content then moves right by s - 2d:
    // for an s of 16, d is 2 and the text area starts 12 further right.
    int const s = dpiScale(16), d = s / 8;
    if (m_icon) {
        int y = content.top + (content.height() - s) / 2;
        if (isEnabled())
            dc->drawIcon(content.left - d, y, m_icon, s);
        else
            dc->drawIconVariant(content.left - d, y, m_icon, s);
        content.left += s - 2 * d;
    }
    if (hasText()) {
        dc->selectFont(getDefaultGUIFont());
        dc->setTextColor(SysColor(isEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        Point size = dc->getTextSize(m_text);
        // Text is centred across the content area and vertically in the whole bounds; the arrow
        // appears only when there is no text.
        dc->textOut(content.left + (content.width() - size.x) / 2,
                    r.top + (r.height() - size.y) / 2, m_text);
    } else if (m_menu) {
        dc->drawIcon(content.left, content.top + (content.height() - s) / 2, objects.arrow, s);
    }
    if (hasFocus())
        dc->drawFocusRect(narrowed(r, 2, 2, 3, 3));
}

bool ToolbarButton::onLButtonDown(int, Point const& pt) {
    if (isSeparator())
        return false;
    // The reference keeps the button alive through the menu's tracking loop and any listeners. A
    // menu button opens its menu on press; a plain one captures the mouse so the release still
    // reaches it.
    Reference<ToolbarButton> self(this);
    setButtonFlag(Pressed, true);
    if (m_menu) {
        showMenu(pt);
        setButtonFlag(Pressed, false);
    } else {
        captureCursor();
    }
    return true;
}

bool ToolbarButton::onLButtonDblClick(int keys, Point const& pt) {
    // A double click counts as a press, so quick clicks all register.
    return onLButtonDown(keys, pt);
}

bool ToolbarButton::onLButtonUp(int, Point const& pt) {
    if (isSeparator())
        return false;
    Reference<ToolbarButton> self(this);
    bool pressed = hasButtonFlag(Pressed);
    if (pressed)
        releaseCursor();
    // A click completes only when the press began here and the release falls inside the bounds.
    // Checked flips before notify, so the listener reads the new state; the following
    // setButtonFlag repaints.
    if (pressed && getBounds().includes(pt)) {
        if (hasTabStop())
            requestFocus();
        if (hasButtonFlag(Toggle))
            m_flags ^= Checked;
        notify(-1);
    }
    setButtonFlag(Pressed, false);
    return true;
}

void ToolbarButton::onFocus() {
    invalidate(false);
}

void ToolbarButton::onFocusLost() {
    invalidate(false);
}

bool ToolbarButton::onKeyDown(int key, int) {
    if (key == VK_RETURN || key == VK_SPACE)
        click();
    return true;
}

IWindow* ToolbarButton::getTooltipWindow(Point const&) {
    // An empty tooltip shows none.
    return m_tooltip.size() > 0 ? createTooltip(m_tooltip) : nullptr;
}

void ToolbarButton::click() {
    // A menu button opens its menu below its bottom left corner.
    if (m_menu) {
        Rect r = getBounds();
        showMenu(Point(r.left, r.bottom));
    } else {
        notify(-1);
    }
}

void ToolbarButton::showMenu(Point const& at) {
    Reference<ToolbarButton> self(this);
    // Held so the menu survives a setButtonMenu call during tracking. track answers 0 when nothing
    // is chosen, and then no event is sent.
    Reference<IMenu> menu(m_menu);
    Rect r = getBounds();
    int x = at.x > r.left + MenuNearMouseDistance ? at.x - MenuLeftOfMouse : r.left;
    unsigned int chosen = menu->track(this, toScreen(Point(x, r.bottom)));
    if (chosen != 0)
        notify(static_cast<int>(chosen));
}

void ToolbarButton::notify(int menuItemId) {
    Reference<ToolbarButton> self(this);
    // The listener is held so that one replaced during onEvent is not freed mid-call. The toolbar
    // is null when the parent is not a toolbar.
    Reference<EventListener> listener(m_listener);
    if (!listener)
        return;
    IWindow* parent = getParent();
    IToolbar* toolbar = parent ? static_cast<IToolbar*>(parent->cast(IToolbar::ID)) : nullptr;
    Reference<IBase> event(new ToolbarEvent(toolbar, m_id, menuItemId));
    listener->onEvent(event);
}
