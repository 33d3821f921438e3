// The dashboard's applet windows: a title and a sunken value box drawn in
// the default GUI font, whose width takes the first value and afterwards
// only grows; the mouse handling that opens the applet's menu and starts a
// drag; and the monitor applet, which shows one field of an object through
// a convertor and follows the object's owner.
#include <windows.h>

#include <stdlib.h>

#include "objwin/dashboard.h"

#include "base/member.h"
#include "data/object.h"
#include "values/convertor.h"
#include "uik/dc.h"
#include "uik/gdi.h"

namespace {

// The value box's starting width; after the first setValue the box takes that value's width and
// from then on only grows.
int const INITIAL_VALUE_WIDTH = 16;
int const VALUE_TEXT_INSET = 2;
int const EXTRA_WIDTH = 5;
int const EXTRA_HEIGHT = 4;
int const NO_PRESS = (int)0x80000000u;

// Measures text in the default GUI font on a screen DC, which is the font paintApplet draws with,
// so sizes match what is drawn; (0, 0) when no DC can be made.
Point measureText(string const& text) {
    Reference<IDC> dc(createScreenDC());
    if (!dc)
        return Point(0, 0);
    dc->selectFont(getDefaultGUIFont());
    return dc->getTextSize(text);
}

class AppletWindow : public IWindow {
public:
    AppletWindow(IDashboard* dashboard, string const& title)
        : m_dashboard(dashboard), m_title(title), m_value("100%"),
          m_valueWidth(INITIAL_VALUE_WIDTH), m_cachedSize(0, 0), m_pressPoint(NO_PRESS, NO_PRESS) {}

    void setValue(string const& text);

    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(WS_CHILD), 0, false, nullptr);
        // Not drawn from here: it names the window for tests and tools.
        setText(m_title);
    }
    Point computeSize(int, int) override;
    // Zeroing the width lets setValue take the current value's width at the new DPI even when it
    // is narrower, since the box otherwise never shrinks.
    void dpiChanged() override {
        m_valueWidth = 0;
        setValue(m_value);
    }
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override;

protected:
    // The dashboard outlives the windows it shows (they are its children).
    IDashboard* m_dashboard;

private:
    void paintApplet();

    string m_title;
    string m_value;
    int m_valueWidth;
    Point m_cachedSize;
    Point m_pressPoint;
};

// Repaints every time but asks the parent for a new layout only when the text is wider than the
// box or taller than the cached size; clearing the cache makes computeSize measure again.
void AppletWindow::setValue(string const& text) {
    m_value = text;
    invalidate(false);
    Point size = measureText(text);
    if (size.x > m_valueWidth || size.y > m_cachedSize.y) {
        m_cachedSize = Point(0, 0);
        m_valueWidth = size.x;
        if (IWindow* parent = getParent())
            parent->layout();
    }
}

// The size is cached until setValue clears it. The width uses m_valueWidth rather than the current
// value's width, so the box keeps its widest size: a title 40 wide and a box of 30 give 40 + 30 +
// 5 = 75, and heights of 13 and 13 give 13 + 4 = 17.
Point AppletWindow::computeSize(int, int) {
    if (m_cachedSize == Point(0, 0)) {
        Point title = measureText(m_title);
        Point value = measureText(m_value);
        int width = (title.x > 0 ? title.x : 0) + m_valueWidth + EXTRA_WIDTH;
        int height = (title.y > value.y ? title.y : value.y) + EXTRA_HEIGHT;
        m_cachedSize = Point(width, height);
    }
    return m_cachedSize;
}

void AppletWindow::paintApplet() {
    Reference<IDC> target(createPaintDC(this));
    if (!target)
        return;
    Rect r = getClientAreaBounds();
    Reference<IDC> dc(createBitmapDC(target, r));
    if (!dc)
        return;
    dc->fillRect(r, createSolidBrush(SysColor(COLOR_BTNFACE)));
    dc->selectFont(getDefaultGUIFont());
    dc->setTextColor(Color(0, 0, 0));
    dc->setBkColor(SysColor(COLOR_BTNFACE));
    Point title = dc->getTextSize(m_title);
    dc->textOut(0, r.top + (r.height() - title.y) / 2, m_title);
    // The value box starts where the title ends and fills the rest of the client area.
    Rect box(title.x, r.top, r.right, r.bottom);
    Point value = dc->getTextSize(m_value);
    dc->textOut(box.left + VALUE_TEXT_INSET, box.top + (box.height() - value.y) / 2, m_value);
    Rect edge(box.left, box.top, box.right - 1, box.bottom - 1);
    // Shadow on the left and top edges and highlight on the right and bottom make the box look
    // sunken.
    dc->selectPen(createPen(SysColor(COLOR_BTNSHADOW)));
    dc->drawLine(edge.left, edge.bottom, edge.left, edge.top);
    dc->drawLine(edge.left, edge.top, edge.right, edge.top);
    dc->selectPen(createPen(SysColor(COLOR_BTNHIGHLIGHT)));
    dc->drawLine(edge.right, edge.top, edge.right, edge.bottom);
    dc->drawLine(edge.right, edge.bottom, edge.left - 1, edge.bottom);
}

bool AppletWindow::onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) {
    // Casting to short keeps coordinates negative when the captured cursor is left of or above the
    // window.
    Point p(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    switch (msg) {
    case WM_LBUTTONDOWN:
        m_pressPoint = p;
        captureCursor();
        break;
    case WM_LBUTTONUP:
        releaseCursor();
        break;
    case WM_MOUSEMOVE:
        // The press point is not cleared on button-up; the MK_LBUTTON test keeps moves after a
        // release from starting a drag.
        if ((wParam & MK_LBUTTON) && m_pressPoint.x != NO_PRESS) {
            int dx = p.x - m_pressPoint.x, dy = p.y - m_pressPoint.y;
            // A drag begins once the cursor has moved half the system drag distance along either
            // axis.
            if (abs(dx) >= GetSystemMetrics(SM_CXDRAG) / 2 ||
                abs(dy) >= GetSystemMetrics(SM_CYDRAG) / 2) {
                // Holds the window for the rest of the message, in case the dashboard lets it go
                // during the drag.
                Reference<IWindow> keep(this);
                releaseCursor();
                // Cleared before the drag, so further moves during the same press cannot start a
                // second drag.
                m_pressPoint = Point(NO_PRESS, NO_PRESS);
                m_dashboard->startDrag(this, p);
            }
        }
        break;
    case WM_RBUTTONUP: {
        Reference<IWindow> keep(this);
        m_dashboard->popupMenu(this, nullptr);
        break;
    }
    case WM_PAINT:
        paintApplet();
        break;
    default:
        return IWindow::onMsg(msg, wParam, lParam, result);
    }
    *result = 0;
    return true;
}

class MonitorAppletWindow : public AppletWindow {
public:
    // The window keeps its own copy of the field, made by init and freed in the destructor. It
    // listens on the object's owner, if any, and shows the current value at once.
    MonitorAppletWindow(IDashboard* dashboard, string const& title, IObject* object,
                        member const& field, IConvertor* convertor)
        : AppletWindow(dashboard, title), m_object(object), m_owner(object->getOwner()),
          m_convertor(convertor) {
        init(m_field, field);
        m_listener = createMemberListener(this, &MonitorAppletWindow::onChange);
        if (m_owner)
            m_owner->addListener(object, m_listener);
        refresh();
    }
    ~MonitorAppletWindow() override { ::destroy(m_field); }

    void refresh() {
        if (!m_object || !m_convertor)
            return;
        // The field is found by its byte offset inside the object, and the convertor turns the
        // bytes there into text.
        char* record = reinterpret_cast<char*>(m_object.get());
        setValue(m_convertor->toString(record + m_field.offset));
    }

    // Removes the listener and drops the object and owner once; the null object guards against a
    // second call.
    void destroyed() override {
        if (m_object) {
            if (m_owner)
                m_owner->removeListener(m_object, m_listener);
            m_object = nullptr;
            m_owner = nullptr;
        }
        AppletWindow::destroyed();
    }

private:
    void onChange(IBase*) { refresh(); }

    Reference<IObject> m_object;
    // Held, so that the listener can still be removed from it at the end.
    Reference<IObjectOwner> m_owner;
    member m_field;
    Reference<IConvertor> m_convertor;
    Reference<EventListener> m_listener;
};

class MonitorApplet : public IApplet {
public:
    MonitorApplet(string const& title, IObject* object, member const& field, IConvertor* convertor)
        : m_title(title), m_object(object), m_convertor(convertor) {
        init(m_field, field);
    }
    ~MonitorApplet() override { destroy(m_field); }

    // Each call makes a new window with its own copy of the field; without an object there is no
    // window.
    IWindow* createWindow(IDashboard* dashboard) override {
        if (!m_object)
            return nullptr;
        return new MonitorAppletWindow(dashboard, m_title, m_object, m_field, m_convertor);
    }

private:
    string m_title;
    Reference<IObject> m_object;
    member m_field;
    Reference<IConvertor> m_convertor;
};

} // namespace

IApplet* monitorApplet(string const& title, IObject* object, member const& field,
                       IConvertor* convertor) {
    return new MonitorApplet(title, object, field, convertor);
}
