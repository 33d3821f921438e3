// The status bar and its text handles (see status_bar.h); the widths come
// from status_bar_layout.
#include <windows.h>

#include "widgets/status_bar.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/window_event.h"
#include "widgets/status_bar_layout.h"
#include "widgets/widget_metrics.h"
#include "uik/tooltip.h"

namespace {

int const DefaultWeight = 6;

int fieldPadding() {
    return emsToPixels(0.1f) + 2;
}

struct Field {
    unsigned int key;
    string text;
    Color color;
    int weight;
    Rect bounds;
    Reference<EventListener> listener;
};

class StatusBar : public IStatusBar {
public:
    void setMargins(Insets const& margins) override { m_margins = margins; }
    void addField(unsigned int key) override {
        Field field;
        field.key = key;
        field.weight = DefaultWeight;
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
        if (field && field->text != text) {
            field->text = text;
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
    void setFieldListener(unsigned int key, EventListener* listener) override {
        if (Field* field = find(key))
            field->listener = listener;
    }
    void removeFieldListener(unsigned int key, EventListener* listener) override {
        Field* field = find(key);
        if (field && field->listener.get() == listener)
            field->listener = nullptr;
    }
    bool onFieldDoubleClick(int, Point const& pt) override {
        Field* field = fieldAt(pt);
        if (field && field->listener) {
            Reference<EventListener> listener(field->listener);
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
        if (!m_fields.empty())
            size = statusBarSize(m_fields.size(), textExtent(this, getDefaultGUIFont(), "X"),
                                 2 * fieldPadding());
        int w = width == -1 ? 0 : width;
        return Point(size.x > w ? size.x : w, size.y > 0 ? size.y : 0);
    }
    void layout() override {
        if (m_fields.empty())
            return;
        Rect inner = getClientAreaBounds();
        inner.narrow(m_margins);
        vector<int> weights;
        for (unsigned int i = 0; i < m_fields.size(); ++i)
            weights.push_back(m_fields[i].weight);
        vector<Rect> bounds;
        layoutStatusFields(inner, weights, bounds);
        for (unsigned int i = 0; i < m_fields.size(); ++i)
            m_fields[i].bounds = bounds[i];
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

    vector<Field> m_fields;
    Insets m_margins;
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
        dc->drawTopLeftEdges(b);
        dc->selectPen(light);
        dc->drawBottomRightEdges(b);
        dc->setTextColor(field.color);
        dc->drawText(b.left + p, b.top + p, field.text, b.width() - p - 1, true, true);
    }
}

IWindow* StatusBar::getTooltipWindow(Point const& pt) {
    Field* field = fieldAt(pt);
    if (!field || field->text.empty())
        return nullptr;
    int textWidth = textExtent(this, getDefaultGUIFont(), field->text).x;
    if (field->bounds.width() - 4 > textWidth)
        return nullptr;
    return createTooltip(field->text);
}

class StatusText : public IStatusText {
public:
    StatusText(IStatusBar* bar, unsigned int key) : m_bar(bar), m_key(key) {}
    void setText(string const& text) override {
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
