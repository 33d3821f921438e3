// The static box (see static_box.h). The shown text is the text ellipsized
// to the width at each layout; selection positions count characters of the
// shown text, and a copy that reaches its end takes the hidden rest too.
#include <windows.h>

#include "widgets/static_box.h"

#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/window_event.h"
#include "widgets/clipboard_write.h"
#include "widgets/context_menu.h"
#include "widgets/static_box_text.h"
#include "widgets/static_face.h"
#include "widgets/tooltip_source.h"
#include "widgets/widget_event.h"
#include "widgets/widget_metrics.h"
#include "uik/tooltip.h"

namespace {

enum { MenuCopy = 1, MenuCopyAll = 2 };

class StaticBox : public IStaticBox, public IStatic {
public:
    StaticBox(string const& text, unsigned int widthInChars)
        : m_foreground(SysColor(COLOR_BTNTEXT)), m_text(text), m_widthInChars(widthInChars),
          m_selecting(false), m_selStart(0), m_selEnd(0) {}

    void setClickListener(EventListener* listener) override { m_clickListener = listener; }
    void setCharListener(EventListener* listener) override {
        m_charListener = listener;
        // The setter turns tab stop on but never off again, even when the listener is set to null.
        setTabStop(true);
    }
    void setKeyListener(EventListener* listener) override {
        m_keyListener = listener;
        setTabStop(true);
    }
    void setTooltipSource(ITooltipSource* source) override { m_tooltipSource = source; }

    void realize(IWindow* parent) override { createLightweight(parent); }
    void destroyed() override { m_tooltipSource = nullptr; }
    // Answers IWindow and IStatic by id, each through its own static_cast: the two bases sit at
    // different offsets inside the object, so returning the same pointer for both would be wrong.
    void* cast(unsigned int id) override {
        if (id == IWindow::ID)
            return static_cast<IWindow*>(this);
        if (id == IStatic::ID)
            return static_cast<IStatic*>(this);
        return nullptr;
    }

    Point computeSize(int width, int) override {
        // A zero measured size means "not measured yet"; setText and dpiChanged reset it. The
        // width grows to any larger offer but never drops below the text's own width, and the
        // height is always the measured one.
        if (m_measured == Point(0, 0)) {
            Point content = boxTextExtent(this, m_widthInChars, m_text);
            Insets in = editInsets();
            m_measured = Point(content.x + in.left + in.right, content.y + in.top + in.bottom);
        }
        return Point(width > m_measured.x ? width : m_measured.x, m_measured.y);
    }
    // The baseline depends only on the measured height and the bottom inset, not on the offered
    // width.
    int getBaseline(int) override { return computeSize(0, 0).y - editInsets().bottom; }
    void dpiChanged() override { m_measured = Point(0, 0); }

    void layout() override {
        Insets in = editInsets();
        // The shown text is rebuilt from the width inside the insets at every layout, and
        // selection indexes then refer to this new shown text.
        m_shown =
            ellipsize(this, getDefaultGUIFont(), m_text, getBounds().width() - in.left - in.right);
    }

    string getText() override { return m_text; }
    void setText(string const& text) override {
        if (text == m_text)
            return;
        m_text = text;
        // With the shown text cleared, paint ellipsizes the new text itself if it runs before the
        // next layout.
        m_shown.clear();
        // The old measured width is kept for askForRoom to compare against; it is 0 when the box
        // had not been measured yet.
        int wanted = m_measured.x;
        m_measured = Point(0, 0);
        // Keeps both selection ends within the new text, since a shorter text would leave them
        // past its end.
        if (m_selStart > text.length())
            m_selStart = text.length();
        if (m_selEnd > text.length())
            m_selEnd = text.length();
        invalidate(false);
        askForRoom(wanted);
    }
    void setForeground(Color const& color) override {
        m_foreground = color;
        invalidate(false);
    }
    void onFocus() override { invalidate(false); }
    void onFocusLost() override { invalidate(false); }

    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onMouseMove(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override;
    bool onRButtonUp(int keys, Point const& pt) override;
    bool onKeyDown(int key, int flags) override;
    bool onChar(char c, int flags) override;
    IWindow* getTooltipWindow(Point const& pt) override;

private:
    // A box without a width of its own wants its text's width, and its
    // value often comes after the window was laid out (a window opens
    // before its object's reply): a text that grew wider than the box asks
    // the window to lay out again, which widens it where there is room. A
    // box kept narrower than its text asks no more while the text does not
    // grow (a value that changes every second).
    void askForRoom(int wantedBefore) {
        // Only a box sized to its text that is realized and shown asks for room; a box with a
        // fixed width in characters never wants more.
        if (m_widthInChars != 0 || !isRealized() || !isShown())
            return;
        int wanted = computeSize(0, 0).x;
        // For example, a box 80 pixels wide whose text measured 90 and now measures 100 lays out
        // again; a later text measuring 95 after that 100 does not.
        if (wanted > getBounds().width() && (wantedBefore == 0 || wanted > wantedBefore))
            relayout();
    }

    int textLeft() {
        int x = getClientAreaBounds().left + editInsets().left;
        // A shown text starting with 'W' is drawn one pixel further right, and hit testing uses
        // the same origin, so positions match the painted glyphs.
        return !m_shown.empty() && m_shown[0] == 'W' ? x + 1 : x;
    }
    unsigned int charIndexUnder(int x) {
        vector<int> widths;
        textExtents(this, getDefaultGUIFont(), m_shown, widths);
        // Passing whether the shown text differs from the full one lets a pointer on the trailing
        // part select up to the shown end, so a copy then brings the hidden rest.
        return charIndexAt(widths, textLeft(), x, m_shown != m_text);
    }
    void selectAll() {
        m_selStart = 0;
        // Selecting all covers the shown length; selectionToCopy turns an end at that length into
        // the whole rest of the full text.
        m_selEnd = m_shown.length();
        invalidate(false);
    }
    void copySelection() {
        writeClipboardText(this, selectionToCopy(m_text, m_shown.length(), m_selStart, m_selEnd));
    }

    Point m_measured;
    Color m_foreground;
    string m_text;
    string m_shown;
    unsigned int m_widthInChars;
    bool m_selecting;
    unsigned int m_selStart;
    unsigned int m_selEnd;
    Reference<EventListener> m_clickListener;
    Reference<EventListener> m_charListener;
    Reference<EventListener> m_keyListener;
    Reference<ITooltipSource> m_tooltipSource;
};

void StaticBox::paint(IDC* dc) {
    Rect r = getClientAreaBounds();
    dc->selectFont(getDefaultGUIFont());
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(m_foreground);
    if (m_shown.empty() && !m_text.empty())
        m_shown = dc->ellipsizeText(m_text, r.width(), nullptr);
    dc->fillRect(r, Reference<IBrush>(createSolidBrush(SysColor(COLOR_BTNFACE))));
    drawSunkenFrame(dc, r);
    Rect inner = r;
    inner.narrow(editInsets());
    Point ts = dc->getTextSize(m_shown);
    // Centres the text line vertically inside the insets.
    int y = inner.top + (inner.height() - ts.y) / 2;
    int x = textLeft();
    dc->drawText(x, y, m_shown, inner.width(), true, true);
    if (m_selStart != m_selEnd) {
        // The selection may run in either direction; a and b are its ordered ends, clamped to the
        // shown text, which the last layout may have shortened.
        unsigned int a = m_selStart < m_selEnd ? m_selStart : m_selEnd;
        unsigned int b = m_selStart < m_selEnd ? m_selEnd : m_selStart;
        if (a > m_shown.length())
            a = m_shown.length();
        if (b > m_shown.length())
            b = m_shown.length();
        vector<int> widths;
        dc->getTextExtents(m_text, widths);
        // before is the pixel width of the a characters ahead of the selection, taken from the
        // cumulative extents; it is 0 when the selection starts at the first character.
        int before = a > 0 && a <= widths.size() ? widths[a - 1] : 0;
        dc->setBkMode(OPAQUE);
        dc->setTextColor(SysColor(COLOR_HIGHLIGHTTEXT));
        dc->setBkColor(SysColor(COLOR_HIGHLIGHT));
        // The selected characters are drawn again on top of the plain text in highlight colours,
        // opaque so that their background covers the first drawing.
        dc->drawText(x + before, y, m_shown.c_str() + a, static_cast<int>(b - a), inner.width(),
                     true, true);
    }
    if (hasFocus())
        dc->drawFocusRect(Rect(r.left + 2, r.top + 2, r.right - 3, r.bottom - 3));
}

bool StaticBox::onLButtonDown(int, Point const& pt) {
    // With a click listener the press goes to the listener and no selection starts; the local
    // reference keeps the listener alive even if onEvent replaces m_clickListener.
    if (m_clickListener) {
        Reference<EventListener> listener(m_clickListener);
        Reference<IBase> event(createWidgetEvent(static_cast<IWindow*>(this)));
        listener->onEvent(event);
        return true;
    }
    m_selecting = true;
    m_selStart = m_selEnd = charIndexUnder(pt.x);
    invalidate(false);
    // Capture keeps the mouse moves and the release arriving here while a drag leaves the box.
    captureCursor();
    requestFocus();
    return true;
}

bool StaticBox::onMouseMove(int, Point const& pt) {
    if (m_selecting) {
        m_selEnd = charIndexUnder(pt.x);
        invalidate(false);
    }
    return true;
}

bool StaticBox::onLButtonUp(int, Point const&) {
    m_selecting = false;
    releaseCursor();
    return true;
}

bool StaticBox::onLButtonDblClick(int, Point const&) {
    // A double-click selects the shown text and copies it, which through selectionToCopy yields
    // the full text.
    selectAll();
    copySelection();
    return true;
}

bool StaticBox::onKeyDown(int key, int flags) {
    // GetKeyState returns a negative value while Ctrl is held down.
    if (GetKeyState(VK_CONTROL) < 0) {
        if (key == 'A') {
            selectAll();
            return true;
        }
        if (key == 'C' || key == VK_INSERT) {
            copySelection();
            return true;
        }
    }
    // Every key not handled above goes to the key listener as a message event, and the key counts
    // as consumed whether or not a listener is set.
    if (m_keyListener) {
        Reference<EventListener> listener(m_keyListener);
        Reference<IBase> event(
            createMsgEvent(static_cast<IWindow*>(this), static_cast<WParam>(key), flags));
        listener->onEvent(event);
    }
    return true;
}

bool StaticBox::onChar(char c, int flags) {
    if (m_charListener) {
        Reference<EventListener> listener(m_charListener);
        Reference<IBase> event(createMsgEvent(
            static_cast<IWindow*>(this), static_cast<WParam>(static_cast<signed char>(c)), flags));
        listener->onEvent(event);
    }
    return true;
}

bool StaticBox::onRButtonUp(int, Point const& pt) {
    ContextMenuItem items[] = {
        {MenuCopy, "Copy", m_selStart != m_selEnd},
        {MenuCopyAll, "Copy All", true},
    };
    // Copy is enabled only when the selection is non-empty; Copy All is always enabled. A result
    // of 0 means the menu was dismissed.
    unsigned int chosen = trackContextMenu(this, toScreen(pt), items, 2);
    if (chosen == 0)
        return true;
    if (chosen == MenuCopyAll)
        selectAll();
    copySelection();
    // Either menu choice clears the selection once the copy is done.
    m_selStart = m_selEnd = 0;
    invalidate(false);
    return true;
}

IWindow* StaticBox::getTooltipWindow(Point const&) {
    // The full text becomes the tooltip only when the box shows it ellipsized; the source's text
    // follows it on a new line.
    string tip = m_shown != m_text ? m_text : string();
    if (m_tooltipSource) {
        string more = m_tooltipSource->getTooltipText();
        if (!tip.empty() && !more.empty())
            tip += "\n";
        tip += more;
    }
    return tip.empty() ? nullptr : createTooltip(tip);
}

} // namespace

IStaticBox* createStaticBox(string const& text, unsigned int widthInChars) {
    return new StaticBox(text, widthInChars);
}
