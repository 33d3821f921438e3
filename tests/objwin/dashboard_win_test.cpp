// The dashboard under Wine: applets shown from the registered kinds (one
// window a kind, greyed in the menus while shown), their values following the watched
// object and widening the value box only, the context menus on the free
// area and on an applet (driven by posted keys), drag reordering by posted
// mouse input, the marker that names the applets left out for lack of room
// and brings one in, and the "dboard" settings saved and restored. The
// screenshots are dashboard.png and dashboard-left-out.png.
#include <windows.h>
#include <ole2.h>

#include "base/member.h"
#include "data/object.h"
#include "values/text_convertors.h"
#include "objwin/dashboard.h"
#include "uik/menu.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/timer.h"
#include "uik/tooltip.h"
#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class Reading : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    string text;
};

// Tells its listeners of changes as an object holder would.
class FakeOwner : public IObjectOwner {
public:
    void addListener(IObject*, EventListener* listener) override { listeners.push_back(listener); }
    void removeListener(IObject*, EventListener* listener) override {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "readings"; }
    void changed(IObject* object) override {
        std::vector<EventListener*> now = listeners;
        for (EventListener* l : now)
            l->onEvent(object);
    }
    std::vector<EventListener*> listeners;
};

struct Monitored {
    Reference<Reading> object;
    char const* name;
};

// Posts keys to a window when the timer fires (the menu's modal loop runs).
class KeyFeeder : public EventListener {
public:
    KeyFeeder(HWND hwnd, std::vector<int> keys) : hwnd(hwnd), keys(std::move(keys)) {}
    void onEvent(IBase*) override {
        for (int vk : keys)
            wgui::postKey(hwnd, vk);
    }
    HWND hwnd;
    std::vector<int> keys;
};

// Ends a menu whose keys went astray (another window took the focus), so
// that the test fails instead of waiting in the menu.
class MenuEnder : public EventListener {
public:
    void onEvent(IBase*) override { EndMenu(); }
};

void setLeftButton(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_LBUTTON] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Drives a running drag loop from a thread timer: moves the pointer to the
// target, lets the drop target see it for a few ticks, then releases the
// button; a loop still running 1.2 s later ends with Esc.
struct DragScript {
    HWND source = nullptr;
    POINT target = {0, 0};
    int ticks = 0;
    bool done = false;
};
DragScript* g_script = nullptr;

void CALLBACK driveDrag(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_script)
        return;
    DragScript& s = *g_script;
    HWND to = GetCapture() ? GetCapture() : s.source;
    if (s.done) {
        // A drag loop that missed the release ends with Esc.
        if (++s.ticks == 25)
            PostMessageA(to, WM_KEYDOWN, VK_ESCAPE, 1);
        return;
    }
    ++s.ticks;
    if (s.ticks == 1)
        SetCursorPos(s.target.x, s.target.y);
    if (s.ticks < 5) {
        PostMessageA(to, WM_MOUSEMOVE, MK_LBUTTON, 0);
        return;
    }
    setLeftButton(false);
    PostMessageA(to, WM_LBUTTONUP, 0, 0);
    s.done = true;
}

class DashboardGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OleInitialize(nullptr); }

    void SetUp() override {
        releaseSettingsManager();
        owner = new FakeOwner;
        top = new wgui::Host(Rect(Point(0, 0), Point(420, 26)));
        top->fillWithChild = true;
        dashboard = createDashboard();
        top->add(dashboard);
        wgui::open(top);
        char const* names[] = {"Time", "CPU", "Memory"};
        char const* values[] = {"12:00:01", "7%", "512 MiB"};
        member field;
        Reading probe;
        init(field,
             (unsigned int)(reinterpret_cast<char*>(&probe.text) -
                            reinterpret_cast<char*>(static_cast<IObject*>(&probe))),
             mbr_type_string());
        for (int i = 0; i < 3; ++i) {
            Reference<Reading> reading(new Reading);
            reading->text = values[i];
            reading->setOwner(owner);
            readings.push_back(reading);
            addToDashboard(
                monitorApplet(string(names[i]) + ":", reading, field, textConvertor(0, 100, false)),
                names[i]);
        }
        destroy(field);
    }
    void TearDown() override {
        top->destroy();
        wgui::pumpFor(20);
        dashboard = nullptr;
        top = nullptr;
        readings.clear();
        releaseSettingsManager();
    }

    // The shown applet windows in list order (position 0 rightmost).
    std::vector<IWindow*> shown() {
        std::vector<IWindow*> out;
        for (IWindow* c = dashboard->getChild(nullptr); c; c = dashboard->getChild(c)) {
            if (c->isRealized())
                out.push_back(c);
        }
        std::sort(out.begin(), out.end(),
                  [](IWindow* a, IWindow* b) { return a->getBounds().left > b->getBounds().left; });
        return out;
    }

    // Runs the menu of the window (the free area when null) with keys.
    void menu(IWindow* applet, std::vector<int> keys) {
        SetForegroundWindow(top->getHandle());
        wgui::pump();
        Reference<KeyFeeder> feeder(new KeyFeeder(dashboard->getHandle(), keys));
        Reference<MenuEnder> ender(new MenuEnder);
        addTimer(100, feeder, nullptr, false);
        addTimer(2000, ender, this, false);
        wgui::postMouse(applet ? applet->getHandle() : dashboard->getHandle(), WM_RBUTTONUP,
                        Point(3, 3));
        wgui::pumpFor(300);
        removeTimer(ender, this);
    }

    // Presses on the applet and drags it to the point of the dashboard.
    void drag(IWindow* applet, Point const& to) {
        SetForegroundWindow(top->getHandle());
        wgui::pump();
        DragScript script;
        script.source = applet->getHandle();
        script.target = {to.x, to.y};
        ClientToScreen(dashboard->getHandle(), &script.target);
        g_script = &script;
        Point press(3, 3);
        POINT screen = {press.x, press.y};
        ClientToScreen(applet->getHandle(), &screen);
        SetCursorPos(screen.x, screen.y);
        setLeftButton(true);
        wgui::postMouse(applet->getHandle(), WM_LBUTTONDOWN, press, MK_LBUTTON);
        wgui::pumpFor(20);
        UINT_PTR timer = SetTimer(nullptr, 0, 60, driveDrag);
        wgui::postMouse(applet->getHandle(), WM_MOUSEMOVE, Point(press.x + 12, press.y),
                        MK_LBUTTON);
        wgui::pump([&] { return script.done; }, 3000);
        KillTimer(nullptr, timer);
        setLeftButton(false);
        wgui::pumpFor(50);
        g_script = nullptr;
    }

    Reference<wgui::Host> top;
    Reference<IDashboard> dashboard;
    Reference<FakeOwner> owner;
    std::vector<Reference<Reading>> readings;
};

TEST_F(DashboardGui, ShownAppletsFollowTheirObjectsAndLieRightToLeft) {
    IWindow* time = dashboard->show(0);
    IWindow* cpu = dashboard->show(1);
    IWindow* memory = dashboard->show(2);
    ASSERT_TRUE(time && cpu && memory);
    wgui::pump();
    Rect client = dashboard->getClientAreaBounds();
    EXPECT_EQ(client.right - 4, time->getBounds().right) << "position 0 at the right";
    EXPECT_EQ(time->getBounds().left - 4, cpu->getBounds().right);
    EXPECT_EQ(cpu->getBounds().left - 4, memory->getBounds().right);

    int narrow = cpu->computeSize(0, 0).x;
    readings[1]->text = "100%";
    owner->changed(readings[1]);
    wgui::pump();
    int wide = cpu->computeSize(0, 0).x;
    EXPECT_GT(wide, narrow) << "a longer value widens the box";
    readings[1]->text = "1%";
    owner->changed(readings[1]);
    wgui::pump();
    EXPECT_EQ(wide, cpu->computeSize(0, 0).x) << "a shorter one does not narrow it";
    EXPECT_EQ(time->getBounds().left - 4, cpu->getBounds().right) << "relaid out";

    wgui::pumpFor(50);
    EXPECT_TRUE(wgui::saveClientPNG(top->getHandle(), wgui::screenshotDir() + "/dashboard.png"));

    dashboard->clear();
    wgui::pump();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(0u, owner->listeners.size()) << "removed windows stop listening";
}

TEST_F(DashboardGui, ContextMenusAddAndRemove) {
    // Free area: "Add Time", "Add CPU", "Add Memory"; the second is taken.
    menu(nullptr, {VK_DOWN, VK_DOWN, VK_RETURN});
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ(1u, owner->listeners.size());
    readings[1]->text = "55%";
    owner->changed(readings[1]);

    // On an applet: "Add" (Time, CPU, Memory) then "Remove".
    menu(shown()[0], {VK_DOWN, VK_RIGHT, VK_UP, VK_RETURN});
    ASSERT_EQ(2u, shown().size()) << "Memory added from the submenu";
    EXPECT_EQ("Memory:", shown()[1]->getText()) << "a new applet stands at the left";
    menu(shown()[1], {VK_UP, VK_RETURN});
    ASSERT_EQ(1u, shown().size()) << "the clicked applet removed";
    EXPECT_EQ("CPU:", shown()[0]->getText());
    EXPECT_EQ(1u, owner->listeners.size());
}

// One window an applet: the menus grey a shown applet and it is not shown
// again; once removed it is offered again.
TEST_F(DashboardGui, AShownAppletIsNeitherOfferedNorShownAgain) {
    ASSERT_NE(nullptr, dashboard->show(1));
    EXPECT_EQ(nullptr, dashboard->show(1));
    EXPECT_EQ(1u, shown().size());
    Reference<IMenu> probe(createPopupMenu());
    EXPECT_EQ(3u, dashboard->fillMenu(probe, true));
    auto greyed = [&] {
        std::vector<bool> out;
        for (unsigned int i = 0; i < 3; ++i)
            out.push_back(
                (GetMenuState(probe->getHandle(), DASHBOARD_FIRST_APPLET + i, MF_BYCOMMAND) &
                 MF_GRAYED) != 0);
        return out;
    };
    EXPECT_EQ(greyed(), (std::vector<bool>{false, true, false}));
    // The free area's "Add CPU" is greyed: choosing it adds nothing.
    menu(nullptr, {VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE});
    EXPECT_EQ(1u, shown().size());
    dashboard->clear();
    dashboard->enableMenu(probe);
    EXPECT_EQ(greyed(), (std::vector<bool>{false, false, false}));
}

TEST_F(DashboardGui, NothingRegisteredOffersNoMenuOnTheFreeArea) {
    Reference<IMenu> probe(createPopupMenu());
    EXPECT_EQ(3u, dashboard->fillMenu(probe, true));
    top->destroy();
    wgui::pumpFor(20);
    top = new wgui::Host(Rect(Point(0, 0), Point(420, 26)));
    top->fillWithChild = true;
    dashboard = createDashboard();
    top->add(dashboard);
    wgui::open(top);
    Reference<IMenu> empty(createPopupMenu());
    EXPECT_EQ(0u, dashboard->fillMenu(empty, true));
    // Esc would close an open menu; with none, the keys reach nothing.
    menu(nullptr, {VK_ESCAPE});
    EXPECT_TRUE(shown().empty());
}

// An applet that finds no room is not left out unseen: a marker at the
// strip's left end offers a tooltip naming it and a menu that brings it in
// at the right end.
TEST_F(DashboardGui, WhatFindsNoRoomIsNamedByAMarkerThatBringsItIn) {
    IWindow* time = dashboard->show(0);
    IWindow* cpu = dashboard->show(1);
    IWindow* memory = dashboard->show(2);
    wgui::pump();
    // Room for Time, CPU and a marker, not for Memory.
    int width = 2 + time->computeSize(0, 0).x + 4 + cpu->computeSize(0, 0).x + 4 + 30;
    top->setBounds(nullptr, Rect(Point(0, 0), Point(width, 26)), 0);
    wgui::pumpFor(30);
    ASSERT_TRUE(time->isVisible() && cpu->isVisible());
    ASSERT_FALSE(memory->isVisible());
    Rect client = dashboard->getClientAreaBounds();
    Point marker(client.left + 5, client.top + client.height() / 2);
    Reference<IWindow> tip(dashboard->getTooltipWindow(marker));
    ASSERT_NE(nullptr, tip.get()) << "the marker tells what was left out";
    EXPECT_NE(nullptr, tip->cast(ITooltipWindow::ID));
    EXPECT_TRUE(
        wgui::saveClientPNG(top->getHandle(), wgui::screenshotDir() + "/dashboard-left-out.png"));
    Point between(cpu->getBounds().left - 2, marker.y);
    EXPECT_EQ(nullptr, Reference<IWindow>(dashboard->getTooltipWindow(between)).get());

    // Its menu lists Memory; chosen, Memory stands at the right end.
    SetForegroundWindow(top->getHandle());
    wgui::pump();
    Reference<KeyFeeder> feeder(new KeyFeeder(dashboard->getHandle(), {VK_DOWN, VK_RETURN}));
    Reference<MenuEnder> ender(new MenuEnder);
    addTimer(100, feeder, nullptr, false);
    addTimer(2000, ender, this, false);
    wgui::postMouse(dashboard->getHandle(), WM_LBUTTONDOWN, marker, MK_LBUTTON);
    wgui::postMouse(dashboard->getHandle(), WM_LBUTTONUP, marker);
    wgui::pumpFor(300);
    removeTimer(ender, this);
    EXPECT_TRUE(memory->isVisible());
    EXPECT_EQ(client.right - 4, memory->getBounds().right) << "brought in at the right end";

    // Room for all: no marker.
    top->setBounds(nullptr, Rect(Point(0, 0), Point(420, 26)), 0);
    wgui::pumpFor(30);
    EXPECT_TRUE(time->isVisible() && cpu->isVisible() && memory->isVisible());
    EXPECT_EQ(nullptr, Reference<IWindow>(dashboard->getTooltipWindow(marker)).get());
}

std::string titles(std::vector<IWindow*> const& windows) {
    std::string out;
    for (IWindow* w : windows)
        out += std::string(w->getText().c_str()) + " ";
    return out;
}

TEST_F(DashboardGui, DraggingReordersTheStrip) {
    dashboard->show(0);
    dashboard->show(1);
    dashboard->show(2);
    wgui::pump();
    ASSERT_EQ("Time: CPU: Memory: ", titles(shown()));
    // The leftmost onto the right half of the rightmost: now rightmost.
    Rect time = shown()[0]->getBounds();
    drag(shown()[2], Point(time.right - 3, time.top + 3));
    ASSERT_EQ("Memory: Time: CPU: ", titles(shown()));
    // Dropped where it stands: nothing moves.
    Rect memory = shown()[0]->getBounds();
    drag(shown()[0], Point(memory.left + 3, memory.top + 3));
    EXPECT_EQ("Memory: Time: CPU: ", titles(shown()));
}

TEST_F(DashboardGui, SavedAppletsAreRestoredInTheirOrder) {
    dashboard->show(0);
    dashboard->show(1);
    dashboard->show(2);
    Reference<IMessage> session(createMessage());
    IPersistent* persistent = getPersistent(dashboard);
    ASSERT_NE(nullptr, persistent);
    persistent->store(session, 0x800);
    EXPECT_EQ(12u, session->get("dboard")->size());

    menu(shown()[1], {VK_UP, VK_RETURN});
    ASSERT_EQ(2u, shown().size());
    persistent->store(session, 0x800);
    string ids = *session->get("dboard");
    ASSERT_EQ(8u, ids.size()) << "two ids after one was removed";

    dashboard->clear();
    // A record naming no applet and a missing id are skipped.
    unsigned int stray = 0xFFFFFFFFu;
    getSettings(stray, &stray, 0x801)->set("name", "Nonesuch");
    unsigned int extra[] = {stray, 0x7FFFFFF0u};
    session->set("dboard", ids + string(reinterpret_cast<char*>(extra), sizeof extra) + "\x01");
    persistent->restore(session);
    wgui::pump();
    std::vector<IWindow*> now = shown();
    ASSERT_EQ(2u, now.size());
    EXPECT_EQ("Time:", now[0]->getText());
    EXPECT_EQ("Memory:", now[1]->getText());
    EXPECT_EQ(2u, owner->listeners.size());
}

} // namespace
