// The combo box (see combo_box.h): the field, the arrow button at its right
// and, while open, the drop-down list (combo_list.cpp). The enumeration's
// order, names, stepping and type-ahead come from combo_choices.
#include <windows.h>

#include <ctype.h>

#include "widgets/combo_box.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/enumeration.h"
#include "uik/gdi.h"
#include "uik/notifier.h"
#include "uik/window.h"
#include "widgets/combo_choices.h"
#include "widgets/combo_list.h"
#include "widgets/combo_list_model.h"
#include "widgets/self_hold.h"
#include "widgets/text_edit_window.h"
#include "widgets/widget_event.h"
#include "widgets/widget_metrics.h"

namespace {

// The window notifier's value of a combo's value change.
int const ValueChanged = 9;
int const ArrowBitmap = 323;

// Loaded on the first call and kept in a function-static reference, so every arrow button draws
// the same icon.
IIcon* arrowIcon() {
    static Reference<IIcon> icon(loadIconFromBitmap(getInstanceHandle(), ArrowBitmap, 0));
    return icon;
}

// The arrow button: a small lightweight window drawn raised or pressed.
class ArrowButton : public IWindow {
public:
    ArrowButton() : pressed(false) {}
    void realize(IWindow* parent) override { createLightweight(parent); }
    // The face is filled one pixel inside the bounds, the sunken frame goes round it, and the
    // highlight pen marks the bottom-right edges when pressed or the top-left when raised; the
    // icon is centred, e.g. bounds 18 wide and a 16-pixel icon give x = left + 1, and a disabled
    // combo gets the icon's variant.
    void paint(IDC* dc) override {
        Rect b = getBounds();
        Rect face = b;
        face.narrow(Insets(1, 1, 1, 1));
        dc->fillRect(face, Reference<IBrush>(createSolidBrush(SysColor(COLOR_BTNFACE))));
        drawSunkenFrame(dc, b);
        dc->selectPen(Reference<IPen>(createPen(SysColor(COLOR_BTNHIGHLIGHT))));
        if (pressed)
            dc->drawBottomRightEdges(Rect(b.left, b.top, b.right - 1, b.bottom));
        else
            dc->drawTopLeftEdges(Rect(b.left, b.top, b.right, b.bottom - 1));
        int size = dpiScale(16);
        int x = b.left + (b.width() - size) / 2, y = b.top + (b.height() - size) / 2;
        IWindow* combo = getParent();
        if (combo && !combo->isEnabled())
            dc->drawIconVariant(x, y, arrowIcon(), size);
        else
            dc->drawIcon(x, y, arrowIcon(), size);
    }
    // Repaints only on a real change of state.
    void setPressed(bool down) {
        if (down == pressed)
            return;
        pressed = down;
        invalidate(false);
    }

    bool pressed;
};

class ComboBox : public IWindow, public IComboBox, public IComboListOwner {
public:
    // An editable combo makes the inner edit its child and partner; only a combo without an edit
    // is a tab stop itself, since otherwise the edit takes the focus. The enumeration is set last,
    // once the children exist.
    ComboBox(IEnum* choices, bool editable)
        : m_arrow(new ArrowButton), m_keepValid(true), m_growOnAdd(false), m_sorted(false),
          m_columns(0), m_widest(-1), m_narrowArrow(false), m_textColour(SysColor(COLOR_BTNTEXT)),
          m_value(ComboNone), m_inFocus(false) {
        if (editable) {
            m_edit = new TextEdit;
            add(m_edit);
            m_edit->setPartner(this);
        }
        add(m_arrow);
        setTabStop(!m_edit);
        setEnum(choices);
    }

    // IComboBox
    void setEnum(IEnum* choices) override;
    void setGrowOnAdd(bool grow) override { m_growOnAdd = grow; }
    void setSorted(bool sorted) override { m_sorted = sorted; }
    // Clearing the cached size makes the next computeSize measure again with the new minimum.
    void setColumns(int columns) override {
        m_columns = columns;
        m_cachedSize = Point(0, 0);
    }
    void setKeepValid(bool keepValid) override { m_keepValid = keepValid; }
    bool isDropped() override { return m_list.get() != nullptr; }
    ITextEdit* getTextEdit() override { return m_edit.get(); }
    void setHint(string const& hint) override {
        if (m_edit)
            m_edit->setHint(hint);
    }
    void setNarrowArrow(bool narrow) override { m_narrowArrow = narrow; }
    // Without an edit the start is past the end, which reads as no selection.
    void getSelection(unsigned int& start, unsigned int& end) override {
        if (m_edit) {
            m_edit->getSelection(start, end);
            return;
        }
        start = 0xFFFFFFFFu;
        end = 0;
    }
    void setSelection(unsigned int start, unsigned int end) override {
        if (m_edit)
            m_edit->setSelection(start, end);
    }
    void setValue(unsigned int value) override;
    // Takes the first value in the enumeration's own order, not the sorted display order; with no
    // enumeration or no values nothing changes.
    void selectFirst() override {
        vector<unsigned int> values;
        if (m_choices)
            m_choices->getValues(values);
        if (!values.empty())
            setValue(values[0]);
    }
    bool getValue(unsigned int& value) override;
    // Runs as an AllChanged event with the flag off, so the keep-valid fallback may pick the first
    // value.
    void refresh() override { choicesChanged(IEnumEvent::AllChanged, ComboNone, false); }
    void addValueListener(EventListener* l) override { listen(l, WM_COMMAND, ValueChanged); }
    void removeValueListener(EventListener* l) override { unlisten(l, WM_COMMAND, ValueChanged); }
    void addKeyListener(EventListener* l) override { listen(l, WM_KEYDOWN, 0); }
    void removeKeyListener(EventListener* l) override { unlisten(l, WM_KEYDOWN, 0); }
    bool hasFocusInside() override {
        return IWindow::hasFocus() || (m_edit && m_edit->IWindow::hasFocus()) ||
               (m_list && m_list->hasFocus());
    }
    void addFocusListener(EventListener* l) override { listen(l, WM_SETFOCUS, 0); }
    void removeFocusListener(EventListener* l) override { unlisten(l, WM_SETFOCUS, 0); }
    void addFocusLostListener(EventListener* l) override { listen(l, WM_KILLFOCUS, 0); }
    void removeFocusLostListener(EventListener* l) override { unlisten(l, WM_KILLFOCUS, 0); }

    // IComboListOwner
    IWindow* comboWindow() override { return this; }
    void raiseArrow() override { m_arrow->setPressed(false); }
    void closeList() override { setDropped(false); }
    void chooseValue(unsigned int value) override { setValue(value); }

    // IWindow
    void realize(IWindow* parent) override {
        createLightweight(parent);
        if (m_choices)
            refresh();
    }
    // Stops listening before the enumeration is dropped, and closes an open list.
    void destroyed() override {
        stopListening();
        m_choices = nullptr;
        if (m_list)
            setDropped(false);
    }
    void* cast(unsigned int id) override {
        if (id == IWindow::ID)
            return static_cast<IWindow*>(this);
        if (id == IComboBox::ID)
            return static_cast<IComboBox*>(this);
        return nullptr;
    }
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override { return onLButtonDown(keys, pt); }
    void onFocus() override;
    void onFocusLost() override;
    bool onKeyDown(int key, int flags) override;
    bool onChar(char c, int flags) override;
    void layout() override;
    Point computeSize(int width, int height) override;
    // The baseline comes from the preferred height less the edit's bottom inset; the given width
    // is ignored.
    int getBaseline(int) override { return computeSize(-1, -1).y - editInsets().bottom; }
    void dpiChanged() override { m_cachedSize = Point(0, 0); }
    void setEnabled(bool enabled) override {
        m_arrow->setEnabled(enabled);
        if (m_edit)
            m_edit->setEnabled(enabled);
        IWindow::setEnabled(enabled);
    }
    string getText() override { return m_edit ? m_edit->getText() : m_text; }
    void setText(string const& text) override;
    void setBackground(Color const& color) override {
        if (m_edit)
            m_edit->setBackground(color);
    }
    void setForeground(Color const& color) override {
        m_textColour = color;
        if (m_edit)
            m_edit->setForeground(color);
        invalidate(false);
    }
    // Return and Escape are claimed only while the list is open, so they close it there and
    // otherwise reach the dialog.
    unsigned int getDialogCode(tagMSG* msg) override {
        bool takesKey = msg && msg->message == WM_KEYDOWN &&
                        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
        return takesKey && m_list ? DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTARROWS
                                  : DLGC_WANTCHARS | DLGC_WANTARROWS;
    }

private:
    void listen(EventListener* listener, unsigned int msg, int value) {
        getWindowNotifier()->addListener(this, listener, msg, value);
    }
    void unlisten(EventListener* listener, unsigned int msg, int value) {
        getWindowNotifier()->removeListener(this, listener, msg, value);
    }
    // A widget event through the window notifier; nothing while nobody
    // owns the combo (see self_hold.h).
    void notifyWidget(unsigned int msg, int value) {
        if (!isOwned(static_cast<IWindow*>(this)))
            return;
        Reference<IBase> event(createWidgetEvent(static_cast<IWindow*>(this)));
        getWindowNotifier()->notify(this, msg, value, event);
    }
    // The listener object is kept, so setEnum can add it to the next notifier.
    void stopListening() {
        if (m_enumNotifier && m_enumListener)
            m_enumNotifier->remove(m_enumListener);
        m_enumNotifier = nullptr;
    }
    void onChoicesEvent(IBase* event) {
        IEnumEvent* e = asEnumEvent(event);
        choicesChanged(e->getType(), e->getValue(), e->getFlag());
    }
    void choicesChanged(int kind, unsigned int value, bool flag);
    unsigned int step(long long delta);
    void setDropped(bool dropped);
    bool isNamed(unsigned int value) {
        string name;
        return m_choices && m_choices->getName(value, &name);
    }
    // The arrow column: the scaled icon size plus two pixels of frame.
    int arrowWidth() { return dpiScale(16) + 2; }

    Reference<IEnum> m_choices;
    Point m_cachedSize;
    Reference<Notifier> m_enumNotifier;
    Reference<EventListener> m_enumListener;
    Reference<ArrowButton> m_arrow;
    Reference<IComboList> m_list;
    Reference<TextEdit> m_edit;
    bool m_keepValid;
    bool m_growOnAdd;
    bool m_sorted;
    int m_columns;
    // The widest name in pixels; 0 measures again, -1 means no values.
    int m_widest;
    bool m_narrowArrow;
    Color m_textColour;
    unsigned int m_value;
    string m_text;
    // Inside onFocus: the inner edit's focus comes back here through it.
    bool m_inFocus;
};

// The old notifier is left first; a null enumeration leaves the combo with none and no listener.
// Setting m_widest to 0 forces a new measurement, and refresh waits for realize when the combo is
// not yet realized.
void ComboBox::setEnum(IEnum* choices) {
    stopListening();
    m_choices = choices;
    if (!choices)
        return;
    m_widest = 0;
    if (isRealized())
        refresh();
    m_enumNotifier = choices->getChangeSource();
    if (m_enumNotifier) {
        if (!m_enumListener)
            m_enumListener = createMemberListener(this, &ComboBox::onChoicesEvent);
        m_enumNotifier->add(m_enumListener);
    }
}

// The combo holds itself while listeners run. The edit's text is replaced only for a named value,
// so an unnamed one leaves what was typed; only the list mode repaints, as the edit draws itself,
// and listeners hear every call, changed or not.
void ComboBox::setValue(unsigned int value) {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (m_list)
        m_list->highlightValue(value);
    m_value = value;
    string name = comboName(m_choices, value);
    if (m_edit && isNamed(value)) {
        m_edit->setText(name);
        m_edit->setSelection(0, 0xFFFFFFFFu);
    }
    if (m_text != name) {
        m_text = name;
        if (!m_edit)
            invalidate(false);
    }
    notifyWidget(WM_COMMAND, ValueChanged);
}

// The stored value counts when there is no enumeration, or when it is named and the edit still
// shows that name; e.g. value 3 named "Red" with "Blue" typed in the edit falls through to a
// lookup of "Blue".
bool ComboBox::getValue(unsigned int& value) {
    if (m_value != ComboNone) {
        if (!m_choices) {
            value = m_value;
            return true;
        }
        string name;
        if (m_choices->getName(m_value, &name) && (!m_edit || m_edit->getText() == name)) {
            value = m_value;
            return true;
        }
    }
    return comboFindByName(m_choices, getText(), value);
}

// A new text drops the value, so getValue then looks the text up by name.
void ComboBox::setText(string const& text) {
    if (text != m_text) {
        m_value = ComboNone;
        m_text = text;
        invalidate(false);
    }
    // The inner edit may show what the user typed since the text was last
    // set: it takes the text whenever it shows another.
    if (m_edit && m_edit->getText() != text)
        m_edit->setText(text);
}

// Failed events change nothing, and a set flag skips the keep-valid fallback. In list mode the
// first value is chosen when the current one has no name; in edit mode when nothing named is
// chosen and nothing is typed, or when the typed text is the name of no value.
void ComboBox::choicesChanged(int kind, unsigned int value, bool flag) {
    if (kind == IEnumEvent::Failed)
        return;
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (!flag && m_keepValid) {
        if (!m_edit) {
            if (!isNamed(m_value))
                selectFirst();
        } else {
            string typed = m_edit->getText();
            unsigned int found;
            if (!isNamed(m_value) && typed.empty())
                selectFirst();
            else if (!comboFindByName(m_choices, typed, found))
                selectFirst();
        }
    }
    // A whole change clears the cached size; with grow-on-add, an added name wider than the widest
    // one sets m_widest to 0, which forces a new measurement and, when shown, a new layout.
    if (isRealized()) {
        if (kind == IEnumEvent::AllChanged)
            m_cachedSize = Point(0, 0);
        if (m_growOnAdd && kind == IEnumEvent::Added && m_widest > 0) {
            int width = textExtent(this, getDefaultGUIFont(), comboName(m_choices, value)).x;
            if (width > m_widest)
                m_widest = 0;
        }
        if (m_widest == 0) {
            m_cachedSize = Point(0, 0);
            if (isShown())
                relayout();
        }
    }
    // In list mode the drawn text follows the current value's name after a whole change or a
    // change to that value.
    if (!m_edit && (kind == IEnumEvent::AllChanged || value == m_value)) {
        string name = comboName(m_choices, m_value);
        if (name != m_text) {
            m_text = name;
            invalidate(false);
        }
    }
    if (m_list)
        m_list->fill();
}

// Steps through the display order from the open list's highlight, or else from the value.
unsigned int ComboBox::step(long long delta) {
    vector<unsigned int> order;
    comboDisplayOrder(m_choices, m_sorted, order);
    unsigned int current = m_list ? m_list->highlighted() : m_value;
    // An open list of a combo without a value highlights nothing yet.
    if (current == ComboListNone)
        current = ComboNone;
    return comboStep(order, current, delta);
}

// Any open list is destroyed first, after m_list is cleared, so calls made during its teardown see
// no list. Opening highlights the current value (ComboListNone without one), fills and places the
// list, gives it the cursor and moves the focus into the combo so keys reach it.
void ComboBox::setDropped(bool dropped) {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (m_list) {
        Reference<IComboList> list(m_list);
        m_list = nullptr;
        list->releaseCursor();
        list->destroy();
    }
    if (!dropped) {
        raiseArrow();
        invalidate(false);
        return;
    }
    unsigned int current;
    if (!getValue(current))
        current = ComboListNone;
    m_list = createComboList(this, m_choices, current, m_sorted);
    add(m_list);
    m_list->fill();
    layout();
    m_list->captureCursor();
    if (m_edit)
        m_edit->requestFocus();
    else
        requestFocus();
    invalidate(false);
}

// The arrow takes the right-hand column at full height and the edit the rest, 2 pixels more with a
// narrow arrow. The list is fitted between the points below and above the field in screen
// coordinates, inside the work area, or the whole screen when that cannot be read.
void ComboBox::layout() {
    Rect b = getBounds();
    int s = arrowWidth();
    m_arrow->setBounds(nullptr, Rect(b.right - s, b.top, b.right, b.bottom), 0);
    if (m_edit) {
        int width = b.width() - s + (m_narrowArrow ? 2 : 0);
        m_edit->setBounds(nullptr, Rect(Point(b.left, b.top), Point(width, b.height())), 0);
    }
    if (!m_list || !isRealized())
        return;
    Point below = toScreen(Point(b.left - 1, b.bottom - 2));
    Point above = toScreen(Point(b.left, b.top));
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
        SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    Rect work(area.left, area.top, area.right, area.bottom);
    Point size = m_list->computeSize(b.width(), comboListRoom(below, above, work));
    Point origin = comboListOrigin(below, above, size.y, work);
    m_list->setBounds(nullptr, Rect(origin, size), 0);
}

// Measures again when nothing is cached or m_widest is 0: the widest and tallest names in the
// default GUI font, or "unknown" when there are no values. m_widest is kept at least 1 so empty
// names are not measured each call. E.g. widest 80, icon 16, insets 3 and 3 give 80 + 7 + 16 + 6 =
// 109; a larger requested width wins, and the requested height is ignored.
Point ComboBox::computeSize(int width, int) {
    if (m_cachedSize == Point(0, 0) || m_widest == 0) {
        vector<unsigned int> values;
        if (m_choices)
            m_choices->getValues(values);
        Point most(0, 0);
        if (values.empty()) {
            most = textExtent(this, getDefaultGUIFont(), "unknown");
            m_widest = -1;
        } else {
            for (unsigned int i = 0; i < values.size(); ++i) {
                Point size = textExtent(this, getDefaultGUIFont(), comboName(m_choices, values[i]));
                most.x = size.x > most.x ? size.x : most.x;
                most.y = size.y > most.y ? size.y : most.y;
            }
            m_widest = most.x > 0 ? most.x : 1;
        }
        if (m_columns > 0) {
            int least = m_columns * charWidth(this, getDefaultGUIFont(), 'W');
            most.x = least > most.x ? least : most.x;
        }
        m_cachedSize = most;
    }
    Insets in = editInsets();
    int w = m_cachedSize.x + 7 + dpiScale(16) + in.left + in.right;
    return Point(width > w ? width : w, m_cachedSize.y + in.top + in.bottom);
}

// An editable combo draws nothing here; its edit and arrow draw themselves.
void ComboBox::paint(IDC* dc) {
    if (m_edit)
        return;
    Rect area = getBounds();
    area.right -= dpiScale(16) + (m_narrowArrow ? 0 : 2);
    bool enabled = isEnabled();
    dc->fillRect(area, Reference<IBrush>(
                           createSolidBrush(SysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE))));
    Color text = m_textColour;
    // With the focus and the list closed the name is drawn on a highlight rectangle inset in the
    // field; with the list open it gets the plain button text colour.
    if (IWindow::hasFocus() && !m_list) {
        Rect lit = area;
        lit.narrow(Insets(2, 2, 3, 3));
        dc->fillRect(lit, Reference<IBrush>(createSolidBrush(SysColor(COLOR_HIGHLIGHT))));
        text = SysColor(COLOR_HIGHLIGHTTEXT);
    } else if (IWindow::hasFocus()) {
        text = SysColor(COLOR_BTNTEXT);
    }
    drawSunkenFrame(dc, area);
    // Only styles 0 to 2 select a style font; any other style keeps the current font.
    int style = m_choices && m_value != ComboNone ? m_choices->getStyle(m_value) : 0;
    if (style >= 0 && style <= 2)
        dc->selectFont(getStyleFont(style));
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(text);
    Rect inner = area;
    inner.narrow(editInsets());
    int y = inner.top + (inner.height() - fontHeight(dc)) / 2;
    dc->drawText(inner.left, y, m_text, inner.width(), false, true);
}

// A click anywhere on the field (double clicks too) presses the arrow and opens the list afresh.
bool ComboBox::onLButtonDown(int, Point const&) {
    m_arrow->setPressed(true);
    setDropped(true);
    return true;
}

// m_inFocus stops the edit's focus request from coming back through here; listeners are told only
// when some part still has the focus.
void ComboBox::onFocus() {
    if (m_inFocus)
        return;
    m_inFocus = true;
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (m_edit)
        m_edit->requestFocus();
    else
        invalidate(false);
    m_inFocus = false;
    if (hasFocusInside())
        notifyWidget(WM_SETFOCUS, 0);
}

// The list stays open only while it is open and the combo itself has the focus; listeners hear of
// the loss only when no part has it.
void ComboBox::onFocusLost() {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (!(m_list && IWindow::hasFocus()))
        setDropped(false);
    if (!m_edit)
        invalidate(false);
    if (!hasFocusInside())
        notifyWidget(WM_KILLFOCUS, 0);
}

// Return and Escape with an open list only close it, without reaching key listeners; every other
// key goes to the listeners before it is handled, even keys that are not handled.
bool ComboBox::onKeyDown(int key, int flags) {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (m_list && (key == VK_RETURN || key == VK_ESCAPE)) {
        setDropped(false);
        return true;
    }
    if (isOwned(static_cast<IWindow*>(this))) {
        Reference<IBase> event(
            createMsgEvent(static_cast<IWindow*>(this), static_cast<WParam>(key), flags));
        getWindowNotifier()->notify(this, WM_KEYDOWN, 0, event);
    }
    switch (key) {
    case VK_PRIOR:
        setValue(step(-20));
        return true;
    case VK_NEXT:
        setValue(step(20));
        return true;
    // End and Home step by the largest deltas to reach the ends of the display order; Page Up and
    // Page Down step by 20.
    case VK_END:
        setValue(step(0x7FFFFFFF));
        return true;
    case VK_HOME:
        setValue(step(-0x80000000LL));
        return true;
    case VK_LEFT:
        setValue(step(-1));
        return true;
    case VK_RIGHT:
        setValue(step(1));
        return true;
    // Up and Down open a closed list and move within an open one.
    case VK_UP:
    case VK_DOWN:
        if (m_list)
            setValue(step(key == VK_UP ? -1 : 1));
        else
            setDropped(true);
        return true;
    default:
        return false;
    }
}

// The edit takes every character; list mode ignores unprintable ones and otherwise opens the list
// and jumps by type-ahead from the highlight or the value, leaving the value when ComboNone comes
// back.
bool ComboBox::onChar(char c, int flags) {
    if (m_edit)
        return m_edit->onChar(c, flags);
    if (!isprint(static_cast<unsigned char>(c)))
        return false;
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    if (!m_list)
        setDropped(true);
    unsigned int current = m_list ? m_list->highlighted() : m_value;
    unsigned int found = comboTypeAhead(m_choices, current, c);
    if (found != ComboNone)
        setValue(found);
    return true;
}

} // namespace

IWindow* createComboBox(IEnum* choices, bool editable) {
    return new ComboBox(choices, editable);
}
