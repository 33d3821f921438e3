// The status bar and its text handles (see status_bar.h); the widths come
// from status_bar_layout.
#include <windows.h>

#include "widgets/status_bar.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/window_event.h"
#include "widgets/status_bar_layout.h"
#include "widgets/text_wrap.h"
#include "widgets/widget_metrics.h"
#include "uik/timer.h"
#include "uik/tooltip.h"

namespace {

// The weight a new field keeps until setFieldWeight changes it.
int const DefaultWeight = 6;

int fieldPadding() {
    return emsToPixels(0.1f) + 2;
}

// key picks the field for every setter. bounds and lines are set only by layout, and whole marks a
// field that takes the other fields' spare room and may wrap.
struct Field {
    unsigned int key;
    string text;
    Color color;
    int weight;
    bool whole;
    Rect bounds;
    // A whole field's text as it shows, a line each.
    vector<string> lines;
    Reference<EventListener> listener;
};

class StatusBar : public IStatusBar {
public:
    // The bar starts with one line; layout changes the count only for whole fields that wrap.
    StatusBar() : m_lines(1), m_relayoutPending(false) {}
    ~StatusBar() override {
        // A pending zero-delay timer would call back into this object, so it is removed before the
        // bar goes away.
        if (m_relayoutPending)
            removeTimer(m_relayout, nullptr);
    }

    void setMargins(Insets const& margins) override { m_margins = margins; }
    void addField(unsigned int key) override {
        Field field;
        field.key = key;
        field.weight = DefaultWeight;
        field.whole = false;
        // Duplicate keys are accepted, and find and removeField act on the first match only.
        m_fields.push_back(field);
        changed();
    }
    void removeField(unsigned int key) override {
        for (unsigned int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].key == key) {
                m_fields.erase(m_fields.begin() + i);
                changed();
                return;
            }
        }
    }
    void removeAllFields() override {
        m_fields.clear();
        changed();
    }
    void setFieldText(unsigned int key, string const& text) override {
        Field* field = find(key);
        // Setting the same text again does nothing, so repeated updates with an unchanged value
        // never repaint.
        if (field && field->text != text) {
            field->text = text;
            // A whole text takes its room now, and lines where it needs.
            if (field->whole && isRealized())
                layout();
            changed();
        }
    }
    string getFieldText(unsigned int key) override {
        Field* field = find(key);
        return field ? field->text : string();
    }
    void setFieldColor(unsigned int key, Color const& color) override {
        Field* field = find(key);
        if (field && field->color != color) {
            field->color = color;
            changed();
        }
    }
    void setFieldWeight(unsigned int key, int weight) override {
        Field* field = find(key);
        if (field && field->weight != weight) {
            field->weight = weight;
            changed();
        }
    }
    void setFieldWhole(unsigned int key) override {
        // Marks the field without laying out or repainting, so the next layout picks it up;
        // nothing turns a field back into a partial one.
        if (Field* field = find(key))
            field->whole = true;
    }
    unsigned int getLineCount() override { return m_lines; }
    Rect getFieldBounds(unsigned int key) override {
        Field* field = find(key);
        return field ? field->bounds : Rect();
    }
    void setFieldListener(unsigned int key, EventListener* listener) override {
        if (Field* field = find(key))
            field->listener = listener;
    }
    void removeFieldListener(unsigned int key, EventListener* listener) override {
        Field* field = find(key);
        // Clears the listener only when it is the one given, so a listener set later by another
        // caller stays in place.
        if (field && field->listener.get() == listener)
            field->listener = nullptr;
    }
    bool onFieldDoubleClick(int, Point const& pt) override {
        Field* field = fieldAt(pt);
        if (field && field->listener) {
            Reference<EventListener> listener(field->listener);
            // The event carries the bar rather than the field; listeners are set per field, which
            // tells them which field was hit.
            Reference<IBase> event(createWindowEvent(this, WM_LBUTTONDBLCLK, 0));
            listener->onEvent(event);
        }
        return true;
    }

    void realize(IWindow* parent) override { createLightweight(parent); }
    bool onLButtonDblClick(int keys, Point const& pt) override {
        return onFieldDoubleClick(keys, pt);
    }
    void* cast(unsigned int id) override {
        return id == IStatusBar::ID || id == IWindow::ID ? static_cast<IWindow*>(this) : nullptr;
    }
    Point computeSize(int width, int) override {
        Point size(0, 0);
        // The size comes from the number of fields, the extent of one character, the padding on
        // both sides and the current line count.
        if (!m_fields.empty())
            size = statusBarSize(m_fields.size(), textExtent(this, getDefaultGUIFont(), "X"),
                                 2 * fieldPadding(), m_lines);
        // A width of -1 means no offer; otherwise the result is at least the offered width.
        int w = width == -1 ? 0 : width;
        return Point(size.x > w ? size.x : w, size.y > 0 ? size.y : 0);
    }
    void layout() override {
        if (m_fields.empty())
            return;
        Rect inner = getClientAreaBounds();
        inner.narrow(m_margins);
        // The texts are measured only for a whole field to take the others'
        // spare room; without one, the weights alone share the width.
        bool anyWhole = false;
        for (unsigned int i = 0; i < m_fields.size(); ++i)
            anyWhole = anyWhole || m_fields[i].whole;
        vector<StatusFieldClaim> claims;
        for (unsigned int i = 0; i < m_fields.size(); ++i)
            claims.push_back(StatusFieldClaim{
                m_fields[i].weight, anyWhole ? textRoom(m_fields[i]) : 0, m_fields[i].whole});
        vector<Rect> bounds;
        layoutStatusFields(inner, claims, bounds);
        unsigned int lines = 1;
        for (unsigned int i = 0; i < m_fields.size(); ++i) {
            m_fields[i].bounds = bounds[i];
            if (m_fields[i].whole)
                lines = maxLines(lines, wrapField(m_fields[i]));
        }
        // A new line count changes the bar's height, which only a new layout of the window can
        // grant, so that layout is deferred rather than started from inside this one.
        if (lines != m_lines) {
            m_lines = lines;
            relayoutSoon();
        }
    }
    void paint(IDC* dc) override;
    IWindow* getTooltipWindow(Point const& pt) override;

private:
    Field* find(unsigned int key) {
        for (unsigned int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].key == key)
                return &m_fields[i];
        }
        return nullptr;
    }
    Field* fieldAt(Point const& pt) {
        Rect c = getClientAreaBounds();
        // Points on the two rows at the top edge or the row at the bottom edge hit no field.
        if (pt.y <= c.top + 1 || pt.y >= c.bottom - 1)
            return nullptr;
        for (unsigned int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].bounds.includes(pt))
                return &m_fields[i];
        }
        return nullptr;
    }
    void changed() {
        if (isRealized())
            invalidate(false);
    }

    // The width a field's text takes with the field's padding and edge.
    int textRoom(Field const& field) {
        if (field.text.empty())
            return 0;
        // The +1 covers the field's edge line; for example, a 50-pixel text with padding 3 claims
        // 50 + 6 + 1 = 57.
        return textExtent(this, getDefaultGUIFont(), field.text).x + 2 * fieldPadding() + 1;
    }

    // Breaks a whole field's text into the lines its width holds; how many.
    unsigned int wrapField(Field& field) {
        field.lines.clear();
        if (field.text.empty())
            return 1;
        vector<int> widths;
        textExtents(this, getDefaultGUIFont(), field.text, widths);
        // Wraps to the same inner width that paint draws into: the field width less padding on
        // both sides and the edge.
        wrapText(field.text, widths, field.bounds.width() - 2 * fieldPadding() - 1, field.lines);
        return field.lines.empty() ? 1 : field.lines.size();
    }

    static unsigned int maxLines(unsigned int a, unsigned int b) { return a > b ? a : b; }

    // The bar's height changed with its lines: the window lays out again
    // once this layout is over, not inside it.
    void relayoutSoon() {
        // Several layouts that run before the timer fires share one relayout.
        if (m_relayoutPending)
            return;
        // The listener is made once, on first need, and reused for every later timer.
        if (!m_relayout)
            m_relayout = createMemberListener(this, &StatusBar::onRelayout);
        m_relayoutPending = true;
        addTimer(0, m_relayout, nullptr, false);
    }
    void onRelayout(IBase*) {
        m_relayoutPending = false;
        // Skips the relayout if the window is no longer realized when the timer fires.
        if (isRealized())
            relayout();
    }

    vector<Field> m_fields;
    Insets m_margins;
    unsigned int m_lines;
    bool m_relayoutPending;
    Reference<EventListener> m_relayout;
};

void StatusBar::paint(IDC* dc) {
    Color face = SysColor(COLOR_BTNFACE);
    dc->fillRect(getClientAreaBounds(), Reference<IBrush>(createSolidBrush(face)));
    dc->selectFont(getDefaultGUIFont());
    dc->setBkMode(TRANSPARENT);
    Reference<IPen> shadow(createPen(SysColor(COLOR_BTNSHADOW)));
    Reference<IPen> light(createPen(face.brightness(140)));
    int p = fieldPadding();
    for (unsigned int i = 0; i < m_fields.size(); ++i) {
        Field const& field = m_fields[i];
        Rect const& b = field.bounds;
        dc->selectPen(shadow);
        // A shadow on the top and left edges and a light colour on the bottom and right edges give
        // each field a sunken look.
        dc->drawTopLeftEdges(b);
        dc->selectPen(light);
        dc->drawBottomRightEdges(b);
        dc->setTextColor(field.color);
        if (!field.whole) {
            dc->drawText(b.left + p, b.top + p, field.text, b.width() - p - 1, true, true);
            continue;
        }
        // The lines of a whole field are stacked one line height apart, using the height of "X".
        int lineHeight = textExtent(this, getDefaultGUIFont(), "X").y;
        for (unsigned int line = 0; line < field.lines.size(); ++line)
            dc->drawText(b.left + p, b.top + p + static_cast<int>(line) * lineHeight,
                         field.lines[line], b.width() - p - 1, false, true);
    }
}

IWindow* StatusBar::getTooltipWindow(Point const& pt) {
    Field* field = fieldAt(pt);
    // Whole fields wrap instead of clipping, so they never get a tooltip.
    if (!field || field->text.empty() || field->whole)
        return nullptr;
    int textWidth = textExtent(this, getDefaultGUIFont(), field->text).x;
    // Only a text that may be clipped gets the tooltip: a field 100 pixels wide showing a 90-pixel
    // text gets none.
    if (field->bounds.width() - 4 > textWidth)
        return nullptr;
    return createTooltip(field->text);
}

class StatusText : public IStatusText {
public:
    StatusText(IStatusBar* bar, unsigned int key) : m_bar(bar), m_key(key) {}
    void setText(string const& text) override {
        // The handle holds a reference to the bar, keeping it alive; it forwards by key, so after
        // the field is removed a call changes nothing.
        if (m_bar)
            m_bar->setFieldText(m_key, text);
    }

private:
    Reference<IStatusBar> m_bar;
    unsigned int m_key;
};

} // namespace

IStatusBar* createStatusBar() {
    return new StatusBar;
}

IStatusText* createStatusText(IStatusBar* bar, unsigned int key) {
    return new StatusText(bar, key);
}
