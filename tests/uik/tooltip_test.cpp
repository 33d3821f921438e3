// The tooltip tracker under Wine: the pointer is moved (SetCursorPos, and a
// posted WM_MOUSEMOVE) over lightweight windows of a top window, and the loop
// step with the tracker installed shows, places and hides their tooltips.
#include <windows.h>

#include "gui_support.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/tooltip.h"
#include "uik/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A lightweight window that offers a tooltip of its text (none when empty)
// and keeps the last one it made, so the test can look at it.
class Tipped : public IWindow {
public:
    Tipped(char const* tip, bool ibeam = false) : tip(tip), ibeam(ibeam) {}
    void realize(IWindow* parent) override { createLightweight(parent); }
    IWindow* getTooltipWindow(Point const&) override {
        if (tip.empty())
            return nullptr;
        ++made;
        last = createTooltip(tip.c_str());
        return last;
    }
    CursorHandle getCursor(Point const& pt) override {
        if (ibeam)
            return LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM));
        return IWindow::getCursor(pt);
    }
    bool shown() { return last && last->isRealized() && last->isShown(); }

    std::string tip;
    bool ibeam;
    int made = 0;
    Reference<IWindow> last;
};

// A panel (with a tooltip) holding a child without one, a child with two
// lines and a text field with the I-beam cursor, side by side.
class Scene {
public:
    Scene() : top(new gui::TestTop) {
        panel = new Tipped("panel tip");
        plain = new Tipped("");
        twoLines = new Tipped("one\ntwo");
        field = new Tipped("field tip", true);
        top->add(panel);
        panel->add(plain);
        panel->add(twoLines);
        panel->add(field);
        top->create(nullptr);
        place(Point(100, 100));
    }
    ~Scene() {
        top->destroy();
        gui::loop();
    }
    void place(Point const& origin) {
        top->setBounds(nullptr, Rect(origin, Point(300, 60)), 0);
        plain->setBounds(nullptr, Rect(0, 0, 100, 60), 0);
        twoLines->setBounds(nullptr, Rect(100, 0, 200, 60), 0);
        field->setBounds(nullptr, Rect(200, 0, 300, 60), 0);
        gui::loop();
    }
    // The screen point at the centre of a child, moved by dx.
    Point centreOf(IWindow* w, int dx = 0) {
        Rect b = w->getBounds();
        return top->toScreen(Point((b.left + b.right) / 2 + dx, (b.top + b.bottom) / 2));
    }

    Reference<gui::TestTop> top;
    Tipped *panel, *plain, *twoLines, *field;
};

// Puts the pointer on a screen point and posts the move to the window there.
void moveTo(Point const& screen) {
    SetCursorPos(screen.x, screen.y);
    HWND hwnd = WindowFromPoint(POINT{screen.x, screen.y});
    POINT client = {screen.x, screen.y};
    ScreenToClient(hwnd, &client);
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    gui::loop();
}

bool waitShown(Tipped* giver) {
    return gui::loop([&] { return giver->shown(); }, 3000);
}

// A popup's getBounds is relative to its owner: ask the platform.
Rect screenRect(IWindow* w) {
    RECT rc;
    GetWindowRect(w->getHandle(), &rc);
    return Rect(rc.left, rc.top, rc.right, rc.bottom);
}

Point topLeft(IWindow* w) {
    Rect b = screenRect(w);
    return Point(b.left, b.top);
}

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override { installTooltipTracker(); }
};

TEST_F(Tooltips, RestingShowsTheTooltipBelowThePointerAndMovingNeverDoes) {
    Scene s;
    for (int i = 0; i < 8; ++i) {
        moveTo(s.centreOf(s.twoLines, i % 2 ? 3 : -3));
        gui::loopFor(200);
    }
    EXPECT_EQ(0, s.twoLines->made);
    Point at = s.centreOf(s.twoLines);
    moveTo(at);
    ASSERT_TRUE(waitShown(s.twoLines));
    EXPECT_EQ(1, s.twoLines->made);
    EXPECT_EQ(Point(at.x + 3, at.y + 16), topLeft(s.twoLines->last));

    // Two lines are one line height taller than one line; a final line feed
    // adds no line.
    Reference<IWindow> one(createTooltip("one")), oneLf(createTooltip("one\n")),
        two(createTooltip("one\ntwo"));
    Reference<IDC> dc(createScreenDC());
    dc->selectFont(getDefaultGUIFont());
    int lineHeight = dc->getTextSize("one").y;
    EXPECT_EQ(one->computeSize(-1, -1), oneLf->computeSize(-1, -1));
    EXPECT_EQ(one->computeSize(-1, -1).y + lineHeight, two->computeSize(-1, -1).y);

    // Appending to the shown tooltip grows it in place.
    int shownHeight = screenRect(s.twoLines->last).height();
    static_cast<ITooltipWindow*>(s.twoLines->last->cast(ITooltipWindow::ID))->appendText("three");
    EXPECT_EQ(shownHeight + lineHeight, screenRect(s.twoLines->last).height());
    EXPECT_EQ(Point(at.x + 3, at.y + 16), topLeft(s.twoLines->last));
}

TEST_F(Tooltips, KeysAndButtonsHideTheTooltipAndCancelAPendingOne) {
    Scene s;
    HWND hwnd = s.top->getHandle();
    struct {
        char const* what;
        UINT msg;
    } const inputs[] = {
        {"key", WM_KEYDOWN},
        {"button", WM_RBUTTONUP},
    };
    for (auto const& input : inputs) {
        SCOPED_TRACE(input.what);
        moveTo(s.centreOf(s.twoLines, s.twoLines->made % 2));
        ASSERT_TRUE(waitShown(s.twoLines));
        PostMessageA(hwnd, input.msg, input.msg == WM_KEYDOWN || input.msg == WM_KEYUP ? 'A' : 0,
                     0);
        gui::loop();
        EXPECT_FALSE(s.twoLines->last->isRealized());

        int made = s.twoLines->made;
        moveTo(s.centreOf(s.twoLines, 1 - made % 2));
        gui::loopFor(300);
        PostMessageA(hwnd, input.msg, 0, 0);
        gui::loopFor(1300);
        EXPECT_EQ(made, s.twoLines->made) << "a pending tooltip was not cancelled";
    }
}

// Off the program's windows no move is posted to it: the pointer's leaving
// hides the tooltip.
TEST_F(Tooltips, ThePointerLeavingTheProgramHidesTheTooltip) {
    Scene s;
    moveTo(s.centreOf(s.twoLines));
    ASSERT_TRUE(waitShown(s.twoLines));
    Rect top = screenRect(s.top);
    SetCursorPos(top.right + 40, top.bottom + 40);
    EXPECT_TRUE(gui::loop([&] { return !s.twoLines->last->isRealized(); }, 3000));
}

TEST_F(Tooltips, AMoveOntoTheTooltipHidesItAndIsSwallowed) {
    Scene s;
    moveTo(s.centreOf(s.twoLines));
    ASSERT_TRUE(waitShown(s.twoLines));
    HWND tip = s.twoLines->last->getHandle();
    Rect b = screenRect(s.twoLines->last);
    SetCursorPos(b.left + 2, b.top + 2);
    PostMessageA(tip, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, tip, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_TRUE(processTooltipMessage(&msg));
    EXPECT_FALSE(s.twoLines->last->isRealized());
}

TEST_F(Tooltips, AWindowWithoutATooltipShowsItsPanels) {
    Scene s;
    moveTo(s.centreOf(s.plain));
    ASSERT_TRUE(waitShown(s.panel));
    EXPECT_EQ(0, s.plain->made);
    // Its owner is the window that gave it.
    EXPECT_EQ(s.panel, s.panel->last->getParent());
}

TEST_F(Tooltips, TextFieldsPutItCloserAndTheScreenEdgeKeepsItWhole) {
    Scene s;
    Point at = s.centreOf(s.field);
    moveTo(at);
    ASSERT_TRUE(waitShown(s.field));
    EXPECT_EQ(Point(at.x - 1, at.y + 4), topLeft(s.field->last));

    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    s.place(Point(work.right - 300, 200));
    s.field->tip = "a tooltip wider than the rest of the screen to the right of the pointer";
    at = s.centreOf(s.field, 40);
    moveTo(at);
    ASSERT_TRUE(waitShown(s.field));
    Rect b = screenRect(s.field->last);
    EXPECT_EQ(work.right, b.right);
    EXPECT_LT(b.left, at.x);
    EXPECT_EQ(at.y + 4, b.top);
}

} // namespace
