// The tooltip window and the hover tracker of the message loop.
#include "uik/tooltip.h"

#include <windows.h>

#include "base/stream.h"
#include "uik/app.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/timer.h"

namespace {

int const HoverDelayMs = 1000;

class TooltipWindow : public ITooltipWindow {
public:
    // The tooltip starts hidden, and its lines are split before any window exists. The line height
    // stays 0 until computeSize measures it.
    explicit TooltipWindow(string const& text) : m_lineHeight(0) {
        setVisible(false);
        appendText(text);
    }

    // Creation failure is only logged. The window stays unrealised, so tooltipShown reports it as
    // not shown.
    void realize(IWindow* parent) override {
        if (!createCanvas(parent, static_cast<int>(WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER),
                          WS_EX_TOPMOST | WS_EX_TOOLWINDOW, false, nullptr))
            logStream << "ERROR: could not create tooltip window" << endl;
    }

    void* cast(unsigned int id) override {
        if (id == ITooltipWindow::ID)
            return static_cast<ITooltipWindow*>(this);
        return IWindow::cast(id);
    }

    bool onMsg(unsigned int msg, WParam, LParam, LParam* result) override {
        if (msg != WM_PAINT)
            return false;
        paintLines();
        *result = 0;
        return true;
    }

    bool isTopWindow() override { return true; }

    // The width and height arguments are ignored. m_lineHeight is set here, and paintLines spaces
    // the lines by it. With widest 100, h 4, two lines of 16 and v 2, the client area is 110 by 38
    // before the border's frame is added.
    Point computeSize(int, int) override {
        Reference<IDC> dc(createWindowDC(this));
        int widest = 0;
        m_lineHeight = 0;
        if (dc) {
            dc->selectFont(getDefaultGUIFont());
            for (unsigned int i = 0; i < m_lines.size(); ++i) {
                Point size = dc->getTextSize(m_lines[i]);
                widest = size.x > widest ? size.x : widest;
                m_lineHeight = size.y > m_lineHeight ? size.y : m_lineHeight;
            }
        }
        int v = emsToPixels(0.1f), h = emsToPixels(0.2f);
        int lines = static_cast<int>(m_lines.size());
        return clientAreaToFrame(Point(widest + 2 * h + 2, lines * m_lineHeight + 2 * v + 2));
    }

    // "a\nb" gives two lines. "a\n" gives only "a", because start then reaches the end. An empty
    // text adds no line. A realised tooltip is resized in place, shown and repainted.
    void appendText(string const& text) override {
        unsigned int start = 0;
        while (start < text.size()) {
            unsigned int end = text.find('\n', start);
            if (end == string::npos)
                end = text.size();
            m_lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        if (!isRealized())
            return;
        Point size = computeSize(-1, -1);
        SetWindowPos(getHandle(), nullptr, 0, 0, size.x, size.y,
                     SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        invalidate(false);
    }

private:
    void paintLines() {
        Reference<IDC> dc(createPaintDC(this));
        if (!dc)
            return;
        Rect client = getClientAreaBounds();
        dc->fillRect(client, createSolidBrush(SysColor(COLOR_INFOBK)));
        dc->setBkColor(SysColor(COLOR_INFOBK));
        dc->setTextColor(SysColor(COLOR_INFOTEXT));
        dc->selectFont(getDefaultGUIFont());
        int v = emsToPixels(0.1f), h = emsToPixels(0.2f);
        // The inset of h + 1 and v + 1 matches the 2h + 2 and 2v + 2 added in computeSize.
        client.narrow(Insets(h + 1, v + 1, h + 1, v + 1));
        for (unsigned int i = 0; i < m_lines.size(); ++i)
            dc->textOut(client.left, client.top + static_cast<int>(i) * m_lineHeight, m_lines[i]);
    }

    vector<string> m_lines;
    int m_lineHeight;
};

// The tracker's state, on the GUI thread only.
struct Tracker {
    // Holds the pending timer's listener so the next message can cancel it.
    Reference<EventListener> hoverListener;
    // The window under the pointer when the timer was armed; only compared.
    IWindow* hovered = nullptr;
    Reference<IWindow> tooltip;
    Point tooltipPoint;
    // The window whose leaving the platform reports while a tooltip shows.
    HWND leaveWatched = nullptr;
};

Tracker& tracker() {
    static Tracker t;
    return t;
}

// The tooltip is moved to a local reference before it is destroyed. Any hide called during destroy
// then finds no tooltip, and the window stays referenced until destroy returns.
void hideTooltip() {
    Tracker& t = tracker();
    if (!t.tooltip)
        return;
    Reference<IWindow> tooltip(t.tooltip);
    t.tooltip = nullptr;
    tooltip->destroy();
}

// A tooltip whose owner went first was destroyed with it by the platform;
// the tracker still holds it until the next hide, but it is not shown.
bool tooltipShown() {
    Tracker& t = tracker();
    return t.tooltip && t.tooltip->isRealized();
}

// Double-clicks are not among these messages, so they neither cancel the timer nor hide the
// tooltip.
bool isMouseButtonMessage(unsigned int msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_RBUTTONDOWN ||
           msg == WM_RBUTTONUP || msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP;
}

// The order matters. A move to the point where the tooltip was shown is ignored. A held button
// hides it without arming. A move over the tooltip hides it and is consumed. Any other move
// records the window, arms a fresh timer and hides. Each move restarts the full delay, because
// processTooltipMessage removed the previous timer.
bool onMouseMove(MSG* msg) {
    Tracker& t = tracker();
    Point pt(msg->pt.x, msg->pt.y);
    if (tooltipShown() && pt == t.tooltipPoint)
        return false; // the platform's own move after showing: the tooltip stays
    if (msg->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) {
        hideTooltip();
        return false;
    }
    if (tooltipShown() && msg->hwnd == t.tooltip->getHandle()) {
        t.hovered = nullptr;
        hideTooltip();
        return true;
    }
    t.hovered = IWindow::findWindowAt(pt);
    if (t.hovered) {
        t.hoverListener = new FunctionListener(showTooltip);
        addTimer(HoverDelayMs, t.hoverListener, nullptr, false);
    }
    hideTooltip();
    return false;
}

// Asks the window and then its ancestors for a tooltip at the screen point.
IWindow* tooltipFor(IWindow* w, Point const& screenPt, IWindow** giver) {
    // The screen point is converted for each window, since getTooltipWindow takes the window's own
    // coordinates. giver receives the window that answered, and the tooltip is added to it as a
    // child.
    for (; w; w = w->getParent()) {
        if (IWindow* tip = w->getTooltipWindow(w->fromScreen(screenPt))) {
            *giver = w;
            return tip;
        }
    }
    return nullptr;
}

} // namespace

IWindow* createTooltip(string const& text) {
    return new TooltipWindow(text);
}

// A leave message hides only for the window being watched. Keys, moves and the six button messages
// cancel the pending timer. Moves then go to onMouseMove, while keys and buttons hide the tooltip.
bool processTooltipMessage(tagMSG* msg) {
    unsigned int m = msg->message;
    bool key = m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR;
    Tracker& t = tracker();
    if (m == WM_MOUSELEAVE) {
        if (msg->hwnd == t.leaveWatched)
            hideTooltip();
        return false;
    }
    if (!key && m != WM_MOUSEMOVE && !isMouseButtonMessage(m))
        return false;
    if (t.hoverListener)
        removeTimer(t.hoverListener, nullptr);
    if (m == WM_MOUSEMOVE)
        return onMouseMove(msg);
    hideTooltip();
    return false;
}

void installTooltipTracker() {
    setMessageFilter(TooltipFilter, processTooltipMessage);
}

void showTooltip(IBase*) {
    Tracker& t = tracker();
    POINT cursor;
    GetCursorPos(&cursor);
    Point pos(cursor.x, cursor.y);
    IWindow* w = IWindow::findWindowAt(pos);
    // The timer is one-shot and has fired, so there is nothing left to cancel.
    t.hoverListener = nullptr;
    // The tooltip shows only if the pointer still rests on the window recorded when the timer was
    // armed.
    if (!w || w != t.hovered)
        return;
    IWindow* giver = nullptr;
    IWindow* tip = tooltipFor(w, pos, &giver);
    if (!tip)
        return;
    hideTooltip();
    t.tooltip = tip;
    static HCURSOR const ibeam = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM));
    // Beside an I-beam cursor the tooltip goes close to the point. Elsewhere it goes below the
    // arrow: at (500, 300) it starts at (503, 316).
    Point offset = GetCursor() == ibeam ? Point(-1, 4) : Point(3, 16);
    // Kept so that the move the platform makes after showing is ignored by onMouseMove.
    t.tooltipPoint = pos;
    giver->add(tip);
    Point size = tip->computeSize(-1, -1);
    Rect rect(Point(pos.x + offset.x, pos.y + offset.y), size);
    fitWindowInMonitor(rect, size);
    tip->setBounds(nullptr, rect, 0);
    tip->setVisible(true);
    // A move off the program's windows reaches none of them: the platform
    // tells of the pointer leaving instead, which hides the tooltip too.
    t.leaveWatched = w->getHandle();
    // TME_LEAVE reports a single leave and then stops, so it is armed again each time a tooltip
    // shows.
    TRACKMOUSEEVENT leave = {sizeof leave, TME_LEAVE, t.leaveWatched, 0};
    TrackMouseEvent(&leave);
}
