// The shared part of the message boxes (see box_window.h).
#include "widgets/box_window.h"

#include <windows.h>

#include "uik/app.h"
#include "widgets/message_box.h"

namespace {

// Shown boxes that still exist.
int g_shownBoxes = 0;

// A captioned popup with no sizing border, system menu or minimize and maximize boxes;
// WS_CLIPCHILDREN keeps the box's own painting off its children.
const unsigned int BoxStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION;
// The program's own caption, for a box given no title.
char const* const ProgramCaption = "Tolvex";

} // namespace

// Each class name is registered at most once per process: the static list remembers every name
// already passed to createWindowClass, and a repeated name goes straight to createWindow.
bool createBoxWindow(IWindow* box, IWindow* parent, char const* className) {
    static vector<string> registered;
    bool known = false;
    for (unsigned int i = 0; i < registered.size(); ++i)
        known = known || registered[i] == className;
    if (!known) {
        registered.push_back(className);
        createWindowClass(className, 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
    }
    return box->createWindow(parent, className, BoxStyle, 0, nullptr);
}

string boxCaption(string const& title) {
    return title.empty() ? string(ProgramCaption) : title;
}

// If the nonclient metrics cannot be read, the frame is returned as given.
Point wideEnoughForCaption(IWindow* box, Point const& frame) {
    NONCLIENTMETRICSA metrics;
    ZeroMemory(&metrics, sizeof metrics);
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return frame;
    string title = box->getText();
    HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ before = SelectObject(dc, font);
    SIZE text = {0, 0};
    GetTextExtentPoint32A(dc, title.c_str(), static_cast<int>(title.length()), &text);
    TEXTMETRICA fontMetrics;
    GetTextMetricsA(dc, &fontMetrics);
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    // The font is selected out again before the DC is released, so deleting it afterwards is
    // allowed.
    DeleteObject(font);
    // The text keeps about a character's room from the frame on each side.
    int wanted = box->clientAreaToFrame(Point(text.cx + 2 * fontMetrics.tmAveCharWidth, 0)).x;
    // Only the width can grow; the height passes through unchanged.
    return Point(frame.x > wanted ? frame.x : wanted, frame.y);
}

void showBoxWindow(IWindow* box, bool takeFocus) {
    IWindow* main = getMainWindow();
    if (main)
        main->setEnabled(false);
    ++g_shownBoxes;
    // Taking and at once releasing the capture ends whatever capture another window held.
    box->captureCursor();
    box->releaseCursor();
    Point size = box->computeSize(0, 0);
    centerWindow(box, size.x, size.y, main);
    box->setVisible(true);
    if (takeFocus)
        box->requestFocus();
    box->update();
    SetActiveWindow(box->getHandle());
}

void boxWindowGone() {
    // The floor at zero keeps an extra call from taking the count below zero.
    if (g_shownBoxes > 0)
        --g_shownBoxes;
    if (g_shownBoxes > 0)
        return;
    IWindow* main = getMainWindow();
    if (main) {
        main->setEnabled(true);
        SetActiveWindow(main->getHandle());
    }
}

void tellBoxListener(EventListener* listener, int value) {
    if (!listener)
        return;
    Reference<IBase> event(new MessageBoxEvent(value));
    // This reference keeps the listener alive for the whole of onEvent, even if the call drops the
    // box's own reference to it.
    Reference<EventListener> held(listener);
    listener->onEvent(event);
}

void* BoxWindowBase::cast(unsigned int id) {
    if (id == ICloseKeyTarget::ID)
        return static_cast<ICloseKeyTarget*>(this);
    return IWindow::cast(id);
}

void BoxWindowBase::addButton(EventListener* listener, string const& text) {
    if (m_gone)
        return;
    // Added buttons are numbered from FirstAddedButton in the order they are added: the first gets
    // 16 and index 0, the second 17 and index 1. That index is also where the listener is stored.
    int id = FirstAddedButton + static_cast<int>(m_extraListeners.size());
    m_toolbar->addButton(id, text, nullptr, string());
    m_toolbar->setListener(id, m_buttonListener);
    m_extraListeners.push_back(Reference<EventListener>(listener));
}

void BoxWindowBase::addSeparator() {
    if (!m_gone)
        m_toolbar->addTrailingSeparator(-1);
}

void BoxWindowBase::show() {
    if (m_gone)
        return;
    showBoxWindow(this, m_focusOnShow);
    // A second show raises the count again, so this call takes it back down and the box stays
    // counted once.
    if (m_counted)
        boxWindowGone(); // counted once
    m_counted = true;
}

void BoxWindowBase::close() {
    if (!m_gone)
        destroy();
}

bool BoxWindowBase::onMsg(unsigned int msg, WParam, LParam, LParam* result) {
    if (msg == WM_CLOSE) {
        // Alt+F4 and other close requests answer like Esc.
        onCloseKey();
        *result = 0;
        return true;
    }
    if (msg == WM_DESTROY) {
        m_gone = true;
        if (m_counted)
            boxWindowGone();
    } else if (msg == WM_SETFOCUS && m_toolbar) {
        m_toolbar->requestFocus();
    }
    // Returning false lets the default processing run for every other message, WM_DESTROY
    // included.
    return false;
}

void BoxWindowBase::createButtonBar() {
    m_buttonListener = createMemberListener(this, &BoxWindowBase::onButton);
    m_toolbar = createToolbar(false);
}

void BoxWindowBase::onButton(IBase* event) {
    // Holds the box alive while close destroys the window and while the listener runs.
    Reference<IWindow> self(this);
    close();
    int id = asToolbarEvent(event)->getButtonID();
    if (id < FirstAddedButton) {
        tellBoxListener(m_listener, answerOf(id));
        return;
    }
    // Example: button 17 gives k = 1, so the second added listener is told 1. An id past the
    // stored listeners tells no one.
    unsigned int k = static_cast<unsigned int>(id - FirstAddedButton);
    if (k < m_extraListeners.size())
        tellBoxListener(m_extraListeners[k], static_cast<int>(k));
}
