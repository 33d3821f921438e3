// The check box and the radio button (see check_box.h): one class, a picture
// from the program's bitmap resources with an optional label at its right.
// Its value is also offered as a notify source (cast id 201) and a value
// (cast id 213), so field views can follow the checked flag.
#include <windows.h>

#include "widgets/check_box.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/window.h"
#include "widgets/listener_list.h"
#include "widgets/radio_band.h"
#include "widgets/self_hold.h"
#include "widgets/static_face.h"
#include "values/value_faces.h"
#include "widgets/widget_metrics.h"
#include "uik/tooltip.h"

namespace {

// The pictures of one kind: box, pressed box, mark, disabled mark.
struct Pictures {
    int box, pressedBox, mark, disabledMark;
};
Pictures const CheckBoxPictures = {306, 308, 307, 309};
Pictures const RadioPictures = {310, 312, 311, 313};
// The frame alone, for a read-only widget of either kind.
int const ReadOnlyBox = 324;

// Loaded once per process; empty while the resources lack the bitmap.
IIcon* picture(int id) {
    // The loaded flag is kept apart from the icon, so a bitmap the resources lack is tried only
    // once and then returns null for good.
    struct Cache {
        int id;
        Reference<IIcon> icon;
        bool loaded;
    };
    // One entry for each picture id the two widget kinds use. Any other id returns null without
    // loading anything.
    static Cache cache[] = {{306, nullptr, false}, {307, nullptr, false}, {308, nullptr, false},
                            {309, nullptr, false}, {310, nullptr, false}, {311, nullptr, false},
                            {312, nullptr, false}, {313, nullptr, false}, {324, nullptr, false}};
    for (Cache& c : cache) {
        if (c.id != id)
            continue;
        if (!c.loaded) {
            c.loaded = true;
            c.icon = loadIconFromBitmap(getInstanceHandle(), id, 0);
        }
        return c.icon;
    }
    return nullptr;
}

// The value of VK_SPACE.
enum { VkSpace = 0x20 };

// The numeric keypad key and the main keyboard key both count.
bool isPlus(int key) {
    return key == VK_ADD || key == VK_OEM_PLUS;
}
bool isMinus(int key) {
    return key == VK_SUBTRACT || key == VK_OEM_MINUS;
}
// Space, plus and minus are the keys that change the widget from the keyboard.
bool isToggleKey(int key) {
    return key == VkSpace || isPlus(key) || isMinus(key);
}

class CheckBox : public IWindow,
                 public IStatic,
                 public INotifySource,
                 public IValue,
                 public ICheckBox {
public:
    // Starts unchecked, editable and as a tab stop. The four pictures come from the per-process
    // cache.
    CheckBox(string const& label, IRadioBand* band, Pictures const& pictures)
        : m_label(label), m_band(band), m_textColour(SysColor(COLOR_BTNTEXT)), m_checked(false),
          m_editable(true), m_pressed(false), m_hot(false), m_keysDown(0),
          m_box(picture(pictures.box)), m_pressedBox(picture(pictures.pressedBox)),
          m_mark(picture(pictures.mark)), m_disabledMark(picture(pictures.disabledMark)) {
        setTabStop(true);
    }
    ~CheckBox() override {
        // Tells the band to drop this button before the button goes.
        if (m_band)
            m_band->forget(this);
    }

    // ICheckBox, INotifySource and IValue
    void setTooltip(string const& text) override { m_tooltip = text; }
    void setChecked(bool checked) override {
        // Setting the value it already has does nothing, so listeners hear only real changes.
        if (checked == m_checked)
            return;
        m_checked = checked;
        invalidate(false);
        fireChange();
    }
    bool isChecked() override { return m_checked; }
    void setEditable(bool editable) override {
        if (editable == m_editable)
            return;
        m_editable = editable;
        // A read-only widget is also disabled and taken out of the tab order, so it gets neither
        // clicks nor keyboard focus.
        setEnabled(editable);
        setTabStop(editable);
        invalidate(false);
    }
    bool isEditable() override { return m_editable; }
    void setMarkIcons(IIcon* mark, IIcon* disabledMark) override {
        m_mark = mark;
        m_disabledMark = disabledMark;
        invalidate(false);
    }
    void addListener(EventListener* listener) override { m_listeners.add(listener); }
    void removeListener(EventListener* listener) override { m_listeners.remove(listener); }
    // The value is the bool m_checked itself. Value listeners are the same list as the change
    // listeners.
    void* value() override { return &m_checked; }
    void addValueListener(EventListener* listener) override { addListener(listener); }
    void removeValueListener(EventListener* listener) override { removeListener(listener); }

    // IWindow
    void realize(IWindow* parent) override { createLightweight(parent); }
    void* cast(unsigned int id) override {
        switch (id) {
        case IWindow::ID:
            return static_cast<IWindow*>(this);
        case ICheckBox::ID:
            return static_cast<ICheckBox*>(this);
        case IStatic::ID:
            return static_cast<IStatic*>(this);
        case INotifySource::ID:
            return static_cast<INotifySource*>(this);
        case IValue::ID:
            return static_cast<IValue*>(this);
        default:
            // Unknown ids give null here; this class does not pass them on to IWindow::cast.
            return nullptr;
        }
    }
    Point computeSize(int width, int) override {
        Point size = preferredSize();
        // Takes the requested width when it is larger; the height is always the preferred one.
        return Point(width > size.x ? width : size.x, size.y);
    }
    // Leaves out the bottom inset of e + 2 that paint also leaves out. Example: with e = 1 and a
    // height of 20, the baseline is 17.
    int getBaseline(int) override { return preferredSize().y - (emsToPixels(0.1f) + 2); }
    // Clearing the cache makes the next preferredSize measure again at the new scale.
    void dpiChanged() override { m_cachedSize = Point(0, 0); }
    void setText(string const& text) override {
        if (text == m_label)
            return;
        m_label = text;
        m_cachedSize = Point(0, 0);
        invalidate(false);
    }
    void setForeground(Color const& color) override {
        m_textColour = color;
        invalidate(false);
    }
    void onFocus() override { invalidate(false); }
    void onFocusLost() override { invalidate(false); }
    IWindow* getTooltipWindow(Point const&) override {
        return m_tooltip.empty() ? nullptr : createTooltip(m_tooltip);
    }
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override { return onLButtonDown(keys, pt); }
    bool onMouseMove(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    bool onKeyDown(int key, int flags) override;
    bool onKeyUp(int key, int flags) override;

private:
    Point preferredSize() {
        // Point(0, 0) marks a size not yet measured. setText and dpiChanged reset it to that.
        if (m_cachedSize == Point(0, 0)) {
            int e = emsToPixels(0.1f), m = emsToPixels(1.0f);
            Point content =
                m_label.empty() ? Point(0, m) : textExtent(this, getDefaultGUIFont(), m_label);
            // One em is added for the picture, plus insets. Example: e = 1, m = 10 and a 50 by 13
            // label give (66, 19). Without a label the content height is one em.
            m_cachedSize = Point(content.x + m + 2 * e + 4, content.y + 2 * e + 4);
        }
        return m_cachedSize;
    }
    void fireChange() { m_listeners.fireWidgetEvent(static_cast<IWindow*>(this)); }
    // What a click or Space does: a radio button asks its band, a check box
    // toggles itself.
    void choose() {
        if (m_band)
            m_band->select(this);
        else
            setChecked(!m_checked);
    }

    Point m_cachedSize;
    string m_label;
    Reference<IRadioBand> m_band;
    Color m_textColour;
    string m_tooltip;
    bool m_checked;
    bool m_editable;
    bool m_pressed;
    bool m_hot;
    int m_keysDown;
    Reference<IIcon> m_box, m_pressedBox, m_mark, m_disabledMark;
    ListenerList m_listeners;
};

void CheckBox::paint(IDC* dc) {
    int e = emsToPixels(0.1f);
    Rect r = getClientAreaBounds();
    // Insets are taken at the top, right and bottom but not at the left, so the picture starts at
    // the left edge.
    r.narrow(Insets(0, e + 2, e + 2, e + 2));
    dc->selectFont(getDefaultGUIFont());
    dc->setBkMode(TRANSPARENT);
    bool enabled = isEnabled();
    // Only an editable but disabled widget gets grey text. A read-only one keeps its own colour.
    dc->setTextColor(!enabled && m_editable ? Color(SysColor(COLOR_GRAYTEXT)) : m_textColour);
    int s = dpiScale(16), b = dpiScale(13);
    // The 16-pixel picture is drawn over a 13-pixel slot. The negative offset (b - s) / 2 centres
    // it there, and y centres it vertically.
    int x = r.left + (b - s) / 2, y = r.top + (r.height() - s) / 2;
    dc->fillRect(r, Reference<IBrush>(createSolidBrush(SysColor(COLOR_BTNFACE))));
    IIcon* box = m_box;
    // The read-only frame wins over every other look. Otherwise the pressed box shows while the
    // mouse is held inside, while a toggle key is down, or while the widget is disabled.
    if (!m_editable)
        box = picture(ReadOnlyBox);
    else if ((m_pressed && m_hot) || m_keysDown > 0 || !enabled)
        box = m_pressedBox;
    dc->drawIcon(x, y, box, s);
    if (m_checked)
        dc->drawIcon(x, y, !enabled && m_editable ? m_disabledMark.get() : m_mark.get(), s);
    if (!m_label.empty()) {
        int tx = r.left + b + e + 2;
        // The label sits on the bottom of the narrowed area, with a gap of e + 2 after the picture
        // slot.
        int ty = r.bottom - fontHeight(dc);
        dc->textOut(tx, ty, m_label);
        if (hasFocus()) {
            Point size = dc->getTextSize(m_label);
            dc->drawFocusRect(Rect(tx - 2, ty - 2, tx + size.x + 2, ty + size.y + 2));
        }
    } else if (hasFocus()) {
        // With no label, the focus shows as a square half the picture's size, centred on the
        // picture.
        dc->drawFocusRect(Rect(Point(x + s / 2 - s / 4, y + s / 2 - s / 4), Point(s / 2, s / 2)));
    }
}

bool CheckBox::onLButtonDown(int, Point const&) {
    m_pressed = m_hot = true;
    // Read-only widgets have no tab stop, so a click does not take the focus for them.
    if (hasTabStop())
        requestFocus();
    // The capture makes sure the button-up arrives even when it happens outside the widget.
    captureCursor();
    invalidate(false);
    return true;
}

bool CheckBox::onMouseMove(int keys, Point const& pt) {
    // Only tracks while the left button is held and the press began on this widget.
    if (!(keys & MK_LBUTTON) || !m_pressed)
        return true;
    bool hot = getClientAreaBounds().includes(pt);
    if (hot != m_hot) {
        m_hot = hot;
        invalidate(false);
    }
    return true;
}

bool CheckBox::onLButtonUp(int, Point const& pt) {
    // Holds the widget alive while choose runs, since the listeners it calls may drop the last
    // other reference.
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    releaseCursor();
    invalidate(false);
    m_hot = false;
    // A press counts only when it is released inside the widget. Moving out and back before
    // release still counts.
    if (m_pressed && getClientAreaBounds().includes(pt))
        choose();
    m_pressed = false;
    return true;
}

bool CheckBox::onKeyDown(int key, int flags) {
    // Bit 30 of the flags is set on auto-repeat, so a held key is counted once.
    bool repeat = (flags & (1 << 30)) != 0;
    // m_keysDown counts toggle keys held at once. Only the first repaints, to show the pressed
    // box.
    if (!repeat && isToggleKey(key) && m_keysDown++ == 0)
        invalidate(false);
    return true;
}

bool CheckBox::onKeyUp(int key, int) {
    if (!isToggleKey(key))
        return false;
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (m_band) {
        // A radio button is picked through its band, which unchecks the
        // others and tells whoever follows the pick; "-" leaves it as it is
        // (picking another button unchecks it).
        if (!isMinus(key))
            m_band->select(this);
    } else if (key == VkSpace) {
        // Space flips the check box, plus sets it and minus clears it. m_checked is written
        // directly, and the repaint and change call come below.
        m_checked = !m_checked;
    } else {
        m_checked = isPlus(key);
    }
    // The count never goes below zero, even if a key-up arrives whose key-down was not counted.
    if (m_keysDown > 0)
        --m_keysDown;
    invalidate(false);
    // Listeners are told on every release of a toggle key, whether or not the value changed.
    fireChange();
    return true;
}

} // namespace

IWindow* createCheckBox(string const& label) {
    // A check box has no band, so clicks and Space toggle it.
    return new CheckBox(label, nullptr, CheckBoxPictures);
}

IWindow* createRadioButton(string const& label, IRadioBand* band) {
    // A radio button uses the radio pictures and asks its band to select it.
    return new CheckBox(label, band, RadioPictures);
}
