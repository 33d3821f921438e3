// What the end-to-end window checks share (see window_probe.h).
#include <winsock2.h>
#include <windows.h>

#include "objwincheck/window_probe.h"

#include "base/stream.h"
#include "common/check_runner.h"
#include "common/login_options.h"
#include "uik/timer.h"
#include "uik/toolbar_button.h"
#include "uik/window.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Provides the helpers the window checks call: a step runner driven by a timer, depth-first
// searches of a window tree for buttons, edits and message-box texts, and a one-line TCP sender to
// the device's control port on loopback. The step list, its cursor and the completion callback are
// file-level state: runSteps sets them and tick reads them on every timer fire. The port must be
// set through setControlPort or takeControlOption before tellDevice is used. Every lookup walks
// the list collect builds, so it meets a parent before its children and earlier children first.
unsigned int g_controlPort = 0;

// Realizing registers the window class and creates a popup at the stored bounds. Layout stretches
// only the first child over the client area.
class Host : public IWindow {
public:
    Host(char const* className, Rect const& bounds) : m_className(className), m_bounds(bounds) {}
    void realize(IWindow*) override {
        createWindowClass(m_className, CS_HREDRAW | CS_VREDRAW,
                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, 0, 0);
        getData()->bounds = m_bounds;
        createWindow(nullptr, m_className, WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {
        if (IWindow* child = getChild(nullptr))
            child->setBounds(nullptr, getClientAreaBounds(), 0);
    }

private:
    char const* m_className;
    Rect m_bounds;
};

std::vector<CheckStep> g_steps;
unsigned int g_next = 0;
std::function<void()> g_onDone;

// Runs at most one step per fire, so a step's effects have a full period to appear before the next
// step's ready is asked. With an empty list the case ends on the first fire.
void tick(IBase*) {
    // After finishCheck this return keeps later fires from running steps or ending the case again.
    if (checkFinished())
        return;
    if (g_next < g_steps.size() && g_steps[g_next].ready()) {
        CheckStep& step = g_steps[g_next++];
        step.run();
    }
    if (g_next != g_steps.size())
        return;
    if (g_onDone)
        g_onDone();
    else
        finishCheck(0, "case done");
}

ToolbarButton* findButton(IWindow* root, int id) {
    vector<IWindow*> all;
    // The first match in parent-before-children order wins when ids repeat.
    collect(root, all);
    for (IWindow* window : all)
        if (ToolbarButton* button = buttonOf(window))
            if (button->getId() == id)
                return button;
    return nullptr;
}

} // namespace

void collect(IWindow* window, vector<IWindow*>& out) {
    out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collect(child, out);
}

ToolbarButton* buttonOf(IWindow* window) {
    return window->cast(IDefaultButton::ID) ? static_cast<ToolbarButton*>(window) : nullptr;
}

// A lightweight window shares its host's handle: it is shown when it and
// every lightweight parent up to a window of its own are.
bool shownOnScreen(IWindow* window) {
    for (; window; window = window->getParent()) {
        if (!window->isVisible())
            return false;
        if (!window->isLightweight() && window->isRealized())
            return IsWindowVisible(window->getHandle()) != 0;
    }
    // The chain ran out without reaching a realized window of its own, so nothing of it can be on
    // screen.
    return false;
}

// Example: header 20, row top 40, scroll 10, height at the row 30, base row height 16 gives
// 20+1+40-10+30-8 = 73.
int rowClickY(Table* table, unsigned int row) {
    return table->getHeaderHeight() + 1 + table->getRowTop(row) - table->getScrollPosition() +
           static_cast<int>(table->getRowHeightAt(row)) - table->getRowHeight() / 2;
}

IWindow* createHostWindow(char const* className, Rect const& bounds) {
    return new Host(className, bounds);
}

void runSteps(std::vector<CheckStep> const& steps, std::function<void()> onDone) {
    g_steps = steps;
    g_onDone = onDone;
    addTimer(CHECK_STEP_MS, new Call(tick), nullptr, true);
}

bool always() {
    return true;
}

void setControlPort(unsigned int port) {
    g_controlPort = port;
}

bool takeControlOption(int argc, char** argv, int& i) {
    if (strcmp(argv[i], "--control") != 0 || i + 1 >= argc)
        return false;
    // Text that is not a number reads as 0, and tellDevice later cuts the value to 16 bits.
    g_controlPort = static_cast<unsigned int>(atoi(argv[++i]));
    return true;
}

void tellDevice(std::string const& line) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(g_controlPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string text = line + "\n";
    // The && chain connects only with a valid socket and sends only once connected. A partial send
    // counts as failure.
    bool sent =
        s != INVALID_SOCKET &&
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(s, text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size());
    // The socket is closed whether or not the line went out, so each call uses a fresh connection.
    if (s != INVALID_SOCKET)
        closesocket(s);
    if (!sent)
        finishCheck(1, "failed: the device's control port did not take the line");
    else
        logStream << "the device was told: " << line.c_str() << endl;
}

HWND__* messageBox(string const& title) {
    HWND box = FindWindowA(nullptr, title.c_str());
    // A match by title alone could be another program's window, so the handle must also belong to
    // one of this program's windows.
    return box && IsWindowVisible(box) && IWindow::findWindow(box) ? box : nullptr;
}

std::string boxMessage(HWND__* box) {
    IWindow* window = box ? IWindow::findWindow(box) : nullptr;
    if (!window)
        return std::string();
    vector<IWindow*> all;
    collect(window, all);
    std::string message;
    // Skips the box itself and its buttons and joins the remaining non-empty texts with single
    // spaces.
    for (IWindow* part : all)
        if (part != window && !buttonOf(part) && !part->getText().empty())
            message += (message.empty() ? "" : " ") + std::string(part->getText().c_str());
    return message;
}

bool pressBoxButton(HWND__* box, char const* text) {
    IWindow* window = box ? IWindow::findWindow(box) : nullptr;
    if (!window)
        return false;
    vector<IWindow*> all;
    collect(window, all);
    for (IWindow* part : all) {
        ToolbarButton* button = buttonOf(part);
        if (button && button->buttonText() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

IWindow* findChildWith(IWindow* root, unsigned int id) {
    vector<IWindow*> all;
    collect(root, all);
    for (IWindow* window : all)
        if (window->cast(id))
            return window;
    return nullptr;
}

bool buttonShown(IWindow* root, int id) {
    ToolbarButton* button = findButton(root, id);
    return button && button->isVisible();
}

bool buttonEnabled(IWindow* root, int id) {
    ToolbarButton* button = findButton(root, id);
    return button && button->isEnabled();
}

IWindow* editAt(IWindow* root, unsigned int index, bool shownOnly) {
    vector<IWindow*> all;
    collect(root, all);
    for (IWindow* window : all)
        if (window->cast(ITextEdit::ID) && (!shownOnly || shownOnScreen(window)) && index-- == 0)
            return window;
    return nullptr;
}

bool editShows(IWindow* edit, char const* text) {
    return edit && edit->getText() == text;
}

bool typeInto(IWindow* edit, char const* text) {
    if (!edit)
        return false;
    edit->requestFocus();
    // Selecting up to the largest unsigned value covers the whole text, so the typed characters
    // replace it.
    static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->setSelection(0, (unsigned)-1);
    for (char const* c = text; *c; ++c)
        PostMessageA(edit->getHandle(), WM_CHAR, static_cast<unsigned char>(*c), 1);
    return true;
}
