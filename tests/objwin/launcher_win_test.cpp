// The launcher under Wine with posted input, beside an MDI workspace whose
// tool windows open through the window manager: an entry opens its window,
// resting 200 ms on a group opens its submenu, Esc closes it, a press outside
// the entries reaches the title bar underneath, and Ctrl+Shift+click only
// toggles the debug flag. Saves launcher.png (a submenu and "More" open over
// cascaded windows).
#include <windows.h>

#include "base/debug.h"
#include "objwin/launcher.h"
#include "uik/dpi.h"
#include "uik/keynav.h"
#include "uik/mdi.h"
#include "widgets/widget_gui.h"
#include "widgets/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pane's content: a white area of a fixed preferred size.
class Body : public IWindow {
public:
    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(WS_CHILD), 0, false, nullptr);
    }
    Point computeSize(int, int) override { return Point(220, 120); }
    Color getBackground() override { return Color(255, 255, 255); }
};

// Makes MDI panes named after itself.
class PaneProducer : public IWindowProducer {
public:
    explicit PaneProducer(char const* title) : m_title(title) {}
    IBase* produce() override { return produce(nullptr); }
    IBase* produce(void*) override {
        ++produced;
        IMDIPane* pane = createMDIPane(m_title, nullptr, 4, 4);
        pane->setText(m_title);
        pane->setCenter(new Body);
        return pane;
    }
    string getType() override { return "pane"; }
    string getSubtype() override { return m_title; }
    unsigned int getTypeId() override { return 1; }
    int produced = 0;

private:
    string m_title;
};

class WorkspaceHost : public IWindowHost {
public:
    explicit WorkspaceHost(IMDIWorkspace* workspace) : m_workspace(workspace) {}
    Rect getWorkArea() override {
        Rect c = m_workspace->getClientAreaBounds();
        return Rect(0, 0, c.width(), c.height());
    }
    IWindow* getWorkspace() override { return m_workspace; }
    void activate(IWindow* window) override { m_workspace->activatePane(window); }
    void lookupsDone() override {}

private:
    IMDIWorkspace* m_workspace;
};

// An enumeration callback is stdcall on i686: a plain function, not a lambda.
BOOL CALLBACK addOpenSubmenu(HWND hwnd, LPARAM out) {
    if (IsWindowVisible(hwnd) && (GetWindowLongA(hwnd, GWL_STYLE) & WS_POPUP) &&
        IWindow::findWindow(hwnd) && GetWindow(hwnd, GW_OWNER))
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
    return TRUE;
}

// The visible pop-up windows of this thread: the open submenus.
std::vector<HWND> openSubmenus() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), addOpenSubmenu, reinterpret_cast<LPARAM>(&found));
    return found;
}

class LauncherGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        top = new wgui::Host(Rect(Point(0, 0), Point(720, 520)));
        top->addRef();
        launcher = createLauncher();
        workspace = createMDIWorkspace();
        top->add(launcher);
        top->add(workspace);
        for (int i = 0; i < 9; ++i) {
            char title[32];
            snprintf(title, sizeof title, "Window %d", i + 1);
            producers[i] = new PaneProducer(title);
            producers[i]->addRef();
            addToLauncher(producers[i], title, nullptr, 10 + i);
        }
        tools[0] = new PaneProducer("Tool beta");
        tools[1] = new PaneProducer("Tool Alpha");
        for (PaneProducer* p : tools) {
            p->addRef();
            addToLauncherGroup(p, "Tools", p->getSubtype(), 15);
        }
        wgui::open(top);
        // The launcher asks which window is under the pointer: other test
        // programs' windows on the shared display must not cover it.
        SetWindowPos(top->getHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Point size = launcher->computeSize(0, 0);
        Rect c = top->getClientAreaBounds();
        // One row short of every entry: "More" shows.
        launcherHeight = 2 + 9 * rowHeight() + 4;
        launcher->setBounds(nullptr, Rect(0, 0, size.x, launcherHeight), 0);
        workspace->setBounds(nullptr, Rect(size.x, 0, c.width(), c.height()), 0);
        host = new WorkspaceHost(workspace);
        host->addRef();
        initWindowManager(host, nullptr);
        wgui::pumpFor(50);
    }
    static void TearDownTestSuite() {
        closeAllWindows();
        stopWindowManager();
        top->destroy();
        wgui::pumpFor(20);
    }
    void SetUp() override {
        SetForegroundWindow(top->getHandle());
        wgui::pumpFor(10);
    }
    void TearDown() override {
        wgui::setModifiers(false, false);
        wgui::postKey(hwnd(), VK_ESCAPE);
        wgui::postMouse(hwnd(), WM_LBUTTONDOWN, Point(5, launcherHeight + 40), MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(5, launcherHeight + 40));
        wgui::pumpFor(30);
    }
    // The launcher's own row height: its full height over its 11 rows
    // (nine entries, "Tools" and "More"), less the 0.3 em margin.
    static int rowHeight() { return (launcher->computeSize(-1, -1).y - emsToPixels(0.3f)) / 11; }
    static HWND hwnd() { return launcher->getHandle(); }
    // The centre of a visible launcher row: 0 to 5 "Window 1" to "Window 6",
    // 6 "Tools", 7 "Window 7", 8 "More".
    static Point row(int index) { return Point(60, 2 + index * rowHeight() + rowHeight() / 2); }

    static wgui::Host* top;
    static IWindow* launcher;
    static IMDIWorkspace* workspace;
    static WorkspaceHost* host;
    static PaneProducer* producers[9];
    static PaneProducer* tools[2];
    static int launcherHeight;
};

wgui::Host* LauncherGui::top;
IWindow* LauncherGui::launcher;
IMDIWorkspace* LauncherGui::workspace;
WorkspaceHost* LauncherGui::host;
PaneProducer* LauncherGui::producers[9];
PaneProducer* LauncherGui::tools[2];
int LauncherGui::launcherHeight;

TEST_F(LauncherGui, PressAndReleaseOnAnEntryOpensItsWindowOnce) {
    unsigned int before = getWindowManager()->trackedCount();
    wgui::postClick(hwnd(), row(1));
    wgui::pumpFor(50);
    EXPECT_EQ(1, producers[1]->produced);
    EXPECT_EQ(before + 1, getWindowManager()->trackedCount());
    wgui::postClick(hwnd(), row(1));
    wgui::pumpFor(50);
    EXPECT_EQ(1, producers[1]->produced) << "raised, not made again";
}

TEST_F(LauncherGui, RestingOnAGroupOpensItsSubmenuAndEscClosesIt) {
    // A press on a plain entry starts operating; moving onto the group and
    // resting there opens the submenu after 200 ms.
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, row(7), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_MOUSEMOVE, row(6), MK_LBUTTON);
    wgui::pumpFor(60);
    EXPECT_TRUE(openSubmenus().empty()) << "not before 200 ms";
    wgui::pump([] { return !openSubmenus().empty(); }, 1000);
    ASSERT_EQ(1u, openSubmenus().size());
    wgui::postKey(hwnd(), VK_ESCAPE);
    wgui::pump([] { return openSubmenus().empty(); }, 1000);
    EXPECT_TRUE(openSubmenus().empty());
    EXPECT_EQ(0, producers[7]->produced);
}

TEST_F(LauncherGui, AnEntryInASubmenuOpensItsWindow) {
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, row(6), MK_LBUTTON);
    wgui::pump([] { return !openSubmenus().empty(); }, 1000);
    ASSERT_EQ(1u, openSubmenus().size());
    RECT menu;
    GetWindowRect(openSubmenus()[0], &menu);
    // The first row of the submenu: "Tool Alpha" (titles ascend).
    POINT p = {menu.left + 30, menu.top + 2 + rowHeight() / 2};
    ScreenToClient(hwnd(), &p);
    wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point(p.x, p.y), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(p.x, p.y));
    wgui::pumpFor(50);
    EXPECT_EQ(1, tools[1]->produced);
    EXPECT_EQ(0, tools[0]->produced);
    EXPECT_TRUE(openSubmenus().empty()) << "the chain closes";
}

TEST_F(LauncherGui, APressOutsideReachesTheTitleBarUnderneath) {
    wgui::postClick(hwnd(), row(2));
    wgui::postClick(hwnd(), row(3));
    wgui::pumpFor(50);
    IWindow* lower = workspace->getPane(1);
    ASSERT_TRUE(lower);
    EXPECT_NE(lower, workspace->getActivePane());
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, row(6), MK_LBUTTON);
    wgui::pump([] { return !openSubmenus().empty(); }, 1000);
    // The lower pane's caption, where the upper one does not cover it.
    IMDIPane* pane = static_cast<IMDIPane*>(lower->cast(IMDIPane::ID));
    Rect b = lower->getBounds();
    POINT p = {b.left + 6, b.top + pane->getCaptionHeight() / 2};
    ClientToScreen(workspace->getHandle(), &p);
    ScreenToClient(hwnd(), &p);
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, Point(p.x, p.y), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(p.x, p.y));
    wgui::pumpFor(80);
    EXPECT_TRUE(openSubmenus().empty());
    EXPECT_EQ(lower, workspace->getActivePane());
}

TEST_F(LauncherGui, CtrlShiftClickTogglesDebugAndOpensNothing) {
    bool was = isDebugging();
    wgui::setModifiers(true, true);
    wgui::postClick(hwnd(), row(0));
    wgui::pumpFor(50);
    wgui::setModifiers(false, false);
    EXPECT_NE(was, isDebugging());
    EXPECT_EQ(0, producers[0]->produced);
    enableDebug(was);
}

// The keyboard alone: Tab from the workspace reaches the launcher, which
// shows its first entry; the arrows move (wrapping), Right opens a group's
// submenu on its first entry, Left closes it, Enter opens an entry's window.
TEST_F(LauncherGui, KeyboardReachesAndOpensTheEntries) {
    auto press = [](int vk) {
        wgui::postKey(hwnd(), vk);
        wgui::pumpFor(30);
    };
    workspace->requestFocus();
    wgui::pumpFor(20);
    ASSERT_TRUE(navigateFocus(top, true, true));
    EXPECT_TRUE(launcher->hasFocus()) << "the launcher is a tab stop";
    press(VK_UP); // wraps to "More"
    press(VK_DOWN);
    for (int i = 0; i < 6; ++i) // Window 1 to 6, then "Tools"
        press(VK_DOWN);
    press(VK_RIGHT);
    ASSERT_EQ(1u, openSubmenus().size()) << "Right opens the group";
    press(VK_LEFT);
    EXPECT_TRUE(openSubmenus().empty()) << "Left closes it";
    press(VK_RETURN);
    ASSERT_EQ(1u, openSubmenus().size()) << "so does Enter";
    int alpha = tools[1]->produced, beta = tools[0]->produced;
    press(VK_DOWN); // from "Tool Alpha" to "Tool beta"
    press(VK_RETURN);
    EXPECT_EQ(beta + 1, tools[0]->produced);
    EXPECT_EQ(alpha, tools[1]->produced);
    EXPECT_TRUE(openSubmenus().empty());

    // A plain entry: Window 7, below "Tools". Focused anew, the launcher
    // starts at its first entry again.
    workspace->requestFocus();
    wgui::pumpFor(20);
    launcher->requestFocus();
    wgui::pumpFor(20);
    int seventh = producers[6]->produced;
    for (int i = 0; i < 7; ++i)
        press(VK_DOWN);
    press(VK_SPACE);
    EXPECT_EQ(seventh + 1, producers[6]->produced);
}

// Cascaded windows, "More" opened as a submenu (its two entries), shot.
TEST_F(LauncherGui, Screenshot) {
    wgui::postClick(hwnd(), row(4));
    wgui::postClick(hwnd(), row(5));
    wgui::pumpFor(50);
    // The submenu closes when the launcher loses the focus, which another
    // program's window on a busy shared display can take: press again.
    for (int attempt = 0; attempt < 5 && openSubmenus().size() != 1; ++attempt) {
        wgui::postMouse(hwnd(), WM_LBUTTONDOWN, row(8), MK_LBUTTON);
        wgui::pump([] { return !openSubmenus().empty(); }, 1000);
        wgui::pumpFor(100);
    }
    ASSERT_EQ(1u, openSubmenus().size());
    // The screen as the user sees it: the main window with the open
    // submenu copied over it from its own window, where the display keeps
    // pop-ups apart.
    HWND menu = openSubmenus()[0];
    RECT r, m;
    GetWindowRect(top->getHandle(), &r);
    GetWindowRect(menu, &m);
    HDC screen = GetDC(nullptr);
    HDC shot = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(shot, bitmap);
    HDC topDC = GetWindowDC(top->getHandle());
    BitBlt(shot, r.left, r.top, r.right - r.left, r.bottom - r.top, topDC, 0, 0, SRCCOPY);
    ReleaseDC(top->getHandle(), topDC);
    HDC menuDC = GetWindowDC(menu);
    BitBlt(shot, m.left, m.top, m.right - m.left, m.bottom - m.top, menuDC, 0, 0, SRCCOPY);
    ReleaseDC(menu, menuDC);
    EXPECT_TRUE(wgui::saveDCPNG(shot, Rect(r.left, r.top, r.right, r.bottom),
                                wgui::screenshotDir() + "/launcher.png"));
    SelectObject(shot, old);
    DeleteObject(bitmap);
    DeleteDC(shot);
    ReleaseDC(nullptr, screen);
}

} // namespace
