// The MDI workspace and panes under Wine with posted input: stacking and the
// active pane, the workspace keys through the loop's filter, the close
// button, caption drags and double clicks, resizing by a border that a child
// covers, coalesced relayouts, the DPI rescale, and the mdi.png screenshot.
#include <windows.h>

#include "gui_support.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/mdi.h"
#include "uik/mdi_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A lightweight filler that counts how often it is measured.
class Filler : public IWindow {
public:
    explicit Filler(Color colour) : m_colour(colour) {}
    void realize(IWindow* parent) override { createLightweight(parent); }
    void paint(IDC* dc) override { dc->fillRect(getBounds(), createSolidBrush(m_colour)); }
    // At least 120 × 60, and as large as it is offered.
    Point computeSize(int width, int height) override {
        ++measured;
        return Point(width > 120 ? width : 120, height > 60 ? height : 60);
    }
    int measured = 0;

private:
    Color m_colour;
};

// A native child that covers the whole of its parent, border included.
class Cover : public IWindow {
public:
    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(WS_CHILD), 0, false, nullptr);
    }
};

LPARAM at(int x, int y) {
    return MAKELPARAM(x, y);
}

void setAlt(bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_MENU] = down ? 0x80 : 0;
    state[VK_LMENU] = state[VK_MENU];
    SetKeyboardState(state);
}

class MDI : public ::testing::Test {
protected:
    void SetUp() override {
        // Keys here reach the MDI filter alone.
        setMessageFilter(KeyNavigationFilter, nullptr);
        // The real pointer stays off the panes: only posted input reaches them.
        SetCursorPos(5, 5);
        setDPI(96);
        top = new gui::TestTop(WS_POPUP | WS_CLIPCHILDREN);
        workspace = createMDIWorkspace();
        top->add(workspace);
        top->create(nullptr);
        top->setBounds(nullptr, Rect(Point(30, 30), Point(640, 480)), 0);
        SetForegroundWindow(top->getHandle());
        gui::loop();
    }
    void TearDown() override {
        gui::setModifiers(false, false);
        setAlt(false);
        ReleaseCapture();
        top->destroy();
        gui::loop();
        top = nullptr;
        setDPI(96);
    }

    IMDIPane* addPane(char const* title, Rect const& bounds, Filler** filler = nullptr) {
        IMDIPane* pane = createMDIPane(title, nullptr, 4, 4);
        Filler* f = new Filler(Color(230, 240, 255));
        pane->setCenter(f);
        workspace->add(pane);
        pane->setBounds(nullptr, bounds, 0);
        pane->setVisible(true);
        if (filler)
            *filler = f;
        gui::loop();
        return pane;
    }

    // The panes' titles, topmost first.
    std::string order() {
        std::string s;
        for (unsigned int i = 0; i < workspace->getPaneCount(); ++i) {
            string text = workspace->getPane(i)->getText();
            s += std::string(text.c_str(), text.length());
        }
        return s;
    }

    std::string active() {
        IWindow* pane = workspace->getActivePane();
        if (!pane)
            return "";
        string text = pane->getText();
        return std::string(text.c_str(), text.length());
    }

    std::string focusedPane() {
        IWindow* w = IWindow::getFocusWindow();
        while (w && !w->isTopWindow())
            w = w->getParent();
        if (!w)
            return "";
        string text = w->getText();
        return std::string(text.c_str(), text.length());
    }

    void key(int vk, bool ctrl = false, bool shift = false) {
        gui::setModifiers(ctrl, shift);
        gui::postKey(workspace->getHandle(), vk);
        gui::loop();
        gui::setModifiers(false, false);
    }

    // Posts a left click sequence to a pane.
    void post(IWindow* pane, UINT msg, int x, int y) {
        PostMessageA(pane->getHandle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at(x, y));
        gui::loop();
    }

    Point closeCentre(IMDIPane* pane) {
        Rect client = pane->getClientAreaBounds();
        int h = pane->getCaptionHeight();
        int side = dpiScale(15);
        return Point(client.width() - 2 - 3 - side / 2, 2 + (h - side) / 2 + side / 2);
    }

    Reference<gui::TestTop> top;
    IMDIWorkspace* workspace = nullptr;
};

TEST_F(MDI, WorkspaceSizes) {
    EXPECT_EQ(Point(600, 450), workspace->computeSize(-1, -1));
    EXPECT_EQ(Point(300, 160), workspace->computeSize(100, 100));
    EXPECT_EQ(workspace, getMDIWorkspace());
    EXPECT_EQ(workspace, workspace->cast(106));
    EXPECT_EQ(nullptr, workspace->cast(104));
}

TEST_F(MDI, StackingActivationAndClosing) {
    IMDIPane* c = addPane("C", Rect(10, 10, 250, 200));
    IMDIPane* b = addPane("B", Rect(40, 40, 280, 230));
    IMDIPane* a = addPane("A", Rect(70, 70, 310, 260));
    EXPECT_EQ("ABC", order());
    EXPECT_EQ("", active()) << "adding does not activate";
    EXPECT_EQ(a, a->cast(104));
    EXPECT_NE(nullptr, a->cast(109)) << "other ids reach the content";

    workspace->activatePane(c);
    gui::loop();
    EXPECT_EQ("CAB", order());
    EXPECT_EQ("C", active());
    EXPECT_EQ("C", focusedPane());

    // A click on a pane brings it forward and focuses it.
    post(b, WM_LBUTTONDOWN, 100, 100);
    post(b, WM_LBUTTONUP, 100, 100);
    EXPECT_EQ("BCA", order());
    EXPECT_EQ("B", active());
    EXPECT_EQ("B", focusedPane());

    // Closing the active pane activates and focuses the next in the stack.
    workspace->closeActivePane();
    gui::loop();
    EXPECT_EQ("CA", order());
    EXPECT_EQ("C", active());
    EXPECT_EQ("C", focusedPane());
    (void)a;
}

TEST_F(MDI, KeysCycleAndCloseThroughTheFilter) {
    addPane("C", Rect(10, 10, 250, 200));
    addPane("B", Rect(40, 40, 280, 230));
    IMDIPane* a = addPane("A", Rect(70, 70, 310, 260));
    workspace->activatePane(a);
    gui::loop();

    key(VK_TAB, true);
    EXPECT_EQ("BCA", order());
    EXPECT_EQ("B", active());
    key(VK_TAB, true, true);
    EXPECT_EQ("ABC", order());
    EXPECT_EQ("A", active());
    key(VK_F6);
    EXPECT_EQ("BCA", order());
    key(VK_F6, false, true);
    EXPECT_EQ("ABC", order());

    // Tab alone is not the workspace's.
    MSG tab = {workspace->getHandle(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(processMDIMessage(&tab));
    // Alt+F4 stays the system's.
    setAlt(true);
    MSG altF4 = {workspace->getHandle(), WM_SYSKEYDOWN, VK_F4, 0, 0, {0, 0}};
    EXPECT_FALSE(processMDIMessage(&altF4));
    setAlt(false);
    EXPECT_EQ(3u, workspace->getPaneCount());

    key(VK_F4, true);
    EXPECT_EQ("BC", order());
    EXPECT_EQ("B", active());
    key(VK_F4, false, true);
    key(VK_F4);
    EXPECT_EQ("", order());
    // Handled keys are consumed even when nothing happens.
    MSG f4 = {workspace->getHandle(), WM_KEYDOWN, VK_F4, 0, 0, {0, 0}};
    EXPECT_TRUE(processMDIMessage(&f4));
    MSG f6 = {workspace->getHandle(), WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    EXPECT_TRUE(processMDIMessage(&f6));
}

TEST(MDIWithoutWorkspace, KeysPassThrough) {
    ASSERT_EQ(nullptr, getMDIWorkspace());
    for (int vk : {VK_F4, VK_F6, VK_TAB}) {
        gui::setModifiers(true, false);
        MSG msg = {nullptr, WM_KEYDOWN, static_cast<WPARAM>(vk), 0, 0, {0, 0}};
        EXPECT_FALSE(processMDIMessage(&msg)) << vk;
    }
    gui::setModifiers(false, false);
}

TEST_F(MDI, CloseButtonClosesOnlyWhenReleasedOnIt) {
    Reference<IMDIPane> pane = addPane("Closing", Rect(20, 20, 300, 220));
    Point close = closeCentre(pane);
    post(pane, WM_LBUTTONDOWN, close.x, close.y);
    post(pane, WM_MOUSEMOVE, close.x - 60, close.y + 40);
    post(pane, WM_LBUTTONUP, close.x - 60, close.y + 40);
    EXPECT_TRUE(pane->isRealized());
    EXPECT_EQ(1u, workspace->getPaneCount());

    post(pane, WM_LBUTTONDOWN, close.x, close.y);
    post(pane, WM_LBUTTONUP, close.x, close.y);
    EXPECT_FALSE(pane->isRealized());
    EXPECT_EQ(0u, workspace->getPaneCount());
}

TEST_F(MDI, CaptionDragMovesWithinTheWorkspace) {
    IMDIPane* pane = addPane("Moving", Rect(100, 100, 300, 250));
    int y = 2 + pane->getCaptionHeight() / 2;
    post(pane, WM_LBUTTONDOWN, 50, y);
    post(pane, WM_MOUSEMOVE, 80, y + 20);
    EXPECT_EQ(Rect(130, 120, 330, 270), pane->getBounds());
    // The drag anchor moved with the pane: the pane's own point is used.
    post(pane, WM_MOUSEMOVE, 50 - 1000, y - 1000);
    Rect moved = pane->getBounds();
    EXPECT_EQ(0, moved.top) << "the top stays inside";
    EXPECT_EQ(44, moved.right) << "44 pixels stay right of the left edge";
    post(pane, WM_LBUTTONUP, 50, y);
    EXPECT_EQ(moved, pane->getRestoreBounds());
}

TEST_F(MDI, CaptionDoubleClickMaximisesAndRestores) {
    IMDIPane* pane = addPane("Maximising", Rect(60, 50, 300, 250));
    int y = 2 + pane->getCaptionHeight() / 2;
    post(pane, WM_LBUTTONDOWN, 50, y);
    post(pane, WM_LBUTTONUP, 50, y);
    post(pane, WM_LBUTTONDBLCLK, 50, y);
    post(pane, WM_LBUTTONUP, 50, y);
    ASSERT_TRUE(pane->isMaximized());
    Rect area = workspace->getClientAreaBounds();
    EXPECT_EQ(Rect(-2, -3, area.width() + 3, area.height() + 5), pane->getBounds());
    EXPECT_EQ(Rect(60, 50, 300, 250), pane->getRestoreBounds());

    // A maximised pane neither moves nor resizes.
    EXPECT_EQ(Point(0, 0), pane->hitTestBorder(Point(0, 0)));
    post(pane, WM_LBUTTONDOWN, 50, y + 2);
    post(pane, WM_MOUSEMOVE, 150, y + 80);
    post(pane, WM_LBUTTONUP, 150, y + 80);
    EXPECT_EQ(-2, pane->getBounds().left);

    // A relayout keeps the restore bounds of a maximised pane, and the pane over the workspace.
    pane->relayout();
    gui::loopFor(20);
    EXPECT_EQ(Rect(60, 50, 300, 250), pane->getRestoreBounds());
    EXPECT_EQ(Rect(-2, -3, area.width() + 3, area.height() + 5), pane->getBounds())
        << "a relayout keeps a maximised pane over the workspace";

    // The maximise button restores; a double click on it does not toggle again.
    Point close = closeCentre(pane);
    Point maximize(close.x - dpiScale(17), close.y);
    post(pane, WM_LBUTTONDOWN, maximize.x, maximize.y);
    post(pane, WM_LBUTTONUP, maximize.x, maximize.y);
    EXPECT_FALSE(pane->isMaximized());
    EXPECT_EQ(Rect(60, 50, 300, 250), pane->getBounds());
    post(pane, WM_LBUTTONDBLCLK, maximize.x, maximize.y);
    post(pane, WM_LBUTTONUP, maximize.x, maximize.y);
    EXPECT_FALSE(pane->isMaximized());
}

TEST_F(MDI, BorderUnderAChildResizes) {
    IMDIPane* pane = addPane("Resizing", Rect(100, 100, 300, 260));
    Reference<Cover> cover = new Cover();
    pane->add(cover);
    cover->setBounds(nullptr, pane->getClientAreaBounds(), 0);
    cover->setVisible(true);
    gui::loop();
    ASSERT_EQ(GetCapture(), nullptr);

    // The child receives the move over the pane's right edge; the filter
    // hands the mouse to the pane.
    Rect client = pane->getClientAreaBounds();
    MSG move = {cover->getHandle(), WM_MOUSEMOVE, 0, at(client.right - 1, 80), 0, {0, 0}};
    ASSERT_TRUE(processMDIMessage(&move));
    EXPECT_EQ(pane->getHandle(), GetCapture());
    // Not while someone else holds the capture.
    EXPECT_FALSE(processMDIMessage(&move));

    post(pane, WM_LBUTTONDOWN, client.right - 1, 80);
    post(pane, WM_MOUSEMOVE, client.right + 39, 90);
    post(pane, WM_LBUTTONUP, client.right + 39, 90);
    EXPECT_EQ(Rect(100, 100, 340, 260), pane->getBounds());
    EXPECT_EQ(Rect(100, 100, 340, 260), pane->getRestoreBounds());

    // Hovering off the border gives the capture back.
    post(pane, WM_MOUSEMOVE, 100, 100);
    EXPECT_EQ(nullptr, GetCapture());
    // Inside, away from the border, nothing is taken.
    MSG inside = {cover->getHandle(), WM_MOUSEMOVE, 0, at(100, 100), 0, {0, 0}};
    EXPECT_FALSE(processMDIMessage(&inside));
}

TEST_F(MDI, TenRelayoutRequestsMakeOne) {
    Filler* filler = nullptr;
    IMDIPane* pane = addPane("Relayout", Rect(10, 10, 250, 200), &filler);
    pane->relayout();
    gui::loopFor(30);
    int once = filler->measured;
    pane->relayout();
    gui::loopFor(30);
    once = filler->measured - once;
    ASSERT_GT(once, 0);

    int before = filler->measured;
    for (int i = 0; i < 10; ++i)
        pane->relayout();
    EXPECT_EQ(before, filler->measured) << "nothing runs before the timer";
    gui::loopFor(30);
    EXPECT_EQ(once, filler->measured - before);
}

TEST_F(MDI, DpiChangeRescalesFromTheLast96DpiBounds) {
    IMDIPane* a = addPane("A", Rect(10, 20, 210, 170));
    IMDIPane* b = addPane("B", Rect(100, 60, 300, 200));
    int caption96 = a->getCaptionHeight();
    setDPI(144);
    workspace->doDpiChange();
    gui::loop();
    EXPECT_EQ(Rect(15, 30, 315, 255), a->getBounds());
    EXPECT_EQ(Rect(150, 90, 450, 300), b->getBounds());
    EXPECT_GE(a->getCaptionHeight(), caption96);
}

// A point inside the caption strip, left of its title, on the screen.
Point captionPoint(IMDIPane* pane) {
    Rect client = pane->getClientAreaBounds();
    Rect caption = mdiCaptionRect(Point(client.width(), client.height()), pane->getCaptionHeight());
    return pane->toScreen(Point(caption.left + 2, caption.top + caption.height() / 2));
}

TEST_F(MDI, ScreenshotOfThreePanesOneActive) {
    IMDIPane* logs = addPane("Log - router-7 (192.0.2.7)", Rect(12, 12, 292, 212));
    IMDIPane* table = addPane("Interfaces", Rect(200, 90, 520, 330));
    IMDIPane* form =
        addPane("A long device caption that does not fit in its pane", Rect(60, 240, 330, 420));
    workspace->activatePane(table);
    gui::loop();
    // The scene: three shown panes, the active one on top.
    ASSERT_EQ(3u, workspace->getPaneCount());
    EXPECT_EQ("Interfaces", active());
    EXPECT_EQ(std::string("Interfaces") + "A long device caption that does not fit in its pane" +
                  "Log - router-7 (192.0.2.7)",
              order());
    for (IMDIPane* pane : {logs, table, form})
        EXPECT_TRUE(IsWindowVisible(pane->getHandle()));
    EXPECT_EQ(Rect(200, 90, 520, 330), table->getBounds());

    UpdateWindow(top->getHandle());
    RedrawWindow(top->getHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    gui::Picture picture = gui::captureWindow(top->getHandle());
    ASSERT_TRUE(gui::savePNG(picture, gui::screenshotDir() + "/mdi.png"));
    // The captions as drawn: the active one in its own colour, the two
    // inactive ones alike.
    COLORREF activeCaption = picture.at(captionPoint(table));
    COLORREF inactive = picture.at(captionPoint(logs));
    EXPECT_EQ(inactive, picture.at(captionPoint(form)));
    EXPECT_NE(inactive, activeCaption);
    EXPECT_GT(GetBValue(activeCaption), GetRValue(activeCaption)) << "a blue caption";
}

} // namespace
