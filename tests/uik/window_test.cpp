// Windows under the platform: the tree, visibility, realisation, destruction,
// lookup from a handle, mouse and focus dispatch, window events, timers and
// null windows on the message loop, device contexts and fonts across a DPI
// change.
#include <windows.h>

#include "uik/app.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/flag.h"
#include "uik/gdi.h"
#include "uik/notifier.h"
#include "uik/timer.h"
#include "uik/window.h"
#include "uik/window_event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every Probe and listener appends here. SetUp clears it, so each test sees only its own lines.
std::vector<std::string> g_log;

// Runs the queued messages; with a condition, waits for it up to the limit.
bool pump(std::function<bool()> until = nullptr, int limitMs = 2000) {
    // Each pass runs every queued message, then checks the condition; with no condition it returns
    // after one pass. Unsigned tick subtraction stays right across a GetTickCount wrap.
    // MsgWaitForMultipleObjects with no handles waits up to 10 ms for new input.
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!until || until())
            return true;
        if (GetTickCount() - start > static_cast<DWORD>(limitMs))
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The kind chooses what realize creates. Unrealised creates nothing, so such a window stays
// unrealised even under a created parent.
enum Kind { Unrealised, Lightweight, Canvas, Pane };

// A window that logs what happens to it under its name.
class Probe : public IWindow {
public:
    Probe(std::string name, Kind kind) : name(std::move(name)), kind(kind) {}
    // The "delete" line shows the moment reference counting freed the probe. Tests use it to check
    // ownership and ordering.
    ~Probe() override { g_log.push_back("delete " + name); }

    void realize(IWindow* parent) override {
        if (kind == Lightweight)
            createLightweight(parent);
        else if (kind == Canvas)
            createCanvas(parent, WS_CHILD, 0, false, nullptr);
        else if (kind == Pane)
            createPane(parent);
    }
    void destroyed() override { g_log.push_back("destroyed " + name); }
    void showingWindow(bool shown) override {
        g_log.push_back((shown ? "showing " : "hiding ") + name);
    }
    void layout() override { g_log.push_back("layout " + name); }
    // Returning false leaves the click unhandled, so it passes up to the parent, as the second
    // click in the mouse test shows.
    bool onLButtonDown(int, Point const& pt) override {
        g_log.push_back("click " + name + " " + std::to_string(pt.x) + "," + std::to_string(pt.y));
        return takesClicks;
    }
    bool onMouseMove(int, Point const&) override {
        g_log.push_back("move " + name);
        return true;
    }
    void onFocus() override { g_log.push_back("focus " + name); }
    void onFocusLost() override { g_log.push_back("lost " + name); }
    // The base call passes the notice up the tree, which gives the "childfocus top <- panel" line.
    // The cast assumes every child is a Probe.
    void onChildFocus(IWindow* child) override {
        g_log.push_back("childfocus " + name + " <- " + static_cast<Probe*>(child)->name);
        IWindow::onChildFocus(child);
    }
    void paint(IDC* dc) override {
        // CLR_INVALID means no fill, and the probe paints nothing.
        if (fill != CLR_INVALID)
            dc->fillRect(getBounds(), createSolidBrush(Color(fill)));
    }
    Point computeSize(int, int) override { return preferred; }

    std::string name;
    Kind kind;
    bool takesClicks = true;
    COLORREF fill = CLR_INVALID;
    Point preferred;
};

// A top-level window of the tests' own class; paints itself when it has
// lightweight children.
class Top : public Probe {
public:
    explicit Top(std::string name) : Probe(std::move(name), Canvas) {}
    // The static flag registers the window class only once per process, because every Top shares
    // it.
    void realize(IWindow*) override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            createWindowClass("uiktest_top", CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, 0, 0);
        }
        createWindow(nullptr, "uiktest_top", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
};

// Each window event logs "event name code=N" and then runs the optional action, which can set a
// result or change listeners during the call.
struct LogListener : EventListener {
    explicit LogListener(std::string name) : name(std::move(name)) {}
    void onEvent(IBase* event) override {
        IWindowEvent* e = asWindowEvent(event);
        g_log.push_back("event " + name + " code=" + std::to_string(e->getCode()));
        if (action)
            action(e);
    }
    std::string name;
    std::function<void(IWindowEvent*)> action;
};

bool logHas(std::string const& line) {
    for (auto const& l : g_log)
        if (l == line)
            return true;
    return false;
}

// Returns -1 when the line is absent. Tests compare these indices to check the order of events.
int indexOf(std::string const& line) {
    for (size_t i = 0; i < g_log.size(); ++i)
        if (g_log[i] == line)
            return static_cast<int>(i);
    return -1;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // Pumping at the end processes destruction and other posted messages before the next test's
    // SetUp clears the log.
    void TearDown() override { pump(); }
};

std::vector<std::string> childNames(IWindow* parent) {
    std::vector<std::string> names;
    for (IWindow* c = parent->getChild(nullptr); c; c = parent->getChild(c))
        names.push_back(static_cast<Probe*>(c)->name);
    return names;
}

TEST_F(WindowTest, ChildOrderRemovalAndZOrder) {
    Reference<Probe> parent(new Probe("p", Unrealised));
    Probe *a = new Probe("a", Unrealised), *b = new Probe("b", Unrealised),
          *c = new Probe("c", Unrealised), *d = new Probe("d", Unrealised);
    parent->add(a);
    parent->add(b);
    parent->add(c);
    // addBefore puts d ahead of b, giving a, d, b, c. c's z order 3 is its slot index.
    parent->addBefore(d, b);
    EXPECT_EQ((std::vector<std::string>{"a", "d", "b", "c"}), childNames(parent));
    EXPECT_EQ(3u, c->getZOrder());

    Reference<Probe> holdA(a);
    // b keeps slot 2 after a leaves (b - 2 == 0), and the count of 3 excludes the empty slot.
    parent->remove(a); // the first slot stays empty
    EXPECT_EQ(0u, b->getZOrder() - 2);
    EXPECT_EQ(3u, parent->getChildrenCount());
    // The parent held the only reference to b, so removing it deletes b. holdA is what keeps a
    // alive.
    parent->remove(b); // its predecessor is present: compacted
    EXPECT_EQ((std::vector<std::string>{"d", "c"}), childNames(parent));
    EXPECT_EQ(0u, d->getZOrder());
    EXPECT_EQ(1u, c->getZOrder());
    EXPECT_TRUE(logHas("delete b"));

    Probe* e = new Probe("e", Unrealised);
    parent->add(e);
    // setZOrder(0) moves e to the front, and c becomes the last child.
    EXPECT_TRUE(e->setZOrder(0));
    EXPECT_EQ((std::vector<std::string>{"e", "d", "c"}), childNames(parent));
    EXPECT_EQ(c, parent->getLastChild());

    // A window whose slot number lies beyond the end of this array.
    Reference<Probe> other(new Probe("other", Unrealised));
    for (int i = 0; i < 4; ++i)
        other->add(new Probe("o", Unrealised));
    Probe* f = new Probe("f", Unrealised);
    // The reference window is in another parent, at slot 3, past the end of this parent's array. f
    // is then added at the end.
    parent->addBefore(f, other->getLastChild());
    EXPECT_EQ((std::vector<std::string>{"e", "d", "c", "f"}), childNames(parent));
}

TEST_F(WindowTest, ShownFollowsTheParentChain) {
    Reference<Probe> parent(new Probe("p", Unrealised));
    Probe* child = new Probe("c", Unrealised);
    parent->add(child);
    // Creating the parent brings the shown flags up to date.
    EXPECT_FALSE(child->isShown()); // nothing brought the flags up to date yet
    parent->create(nullptr);
    EXPECT_TRUE(child->isShown());
    parent->setVisible(false);
    EXPECT_FALSE(child->isShown());
    // Hiding and showing the child again leaves its own flag set, but it stays unshown while its
    // parent is hidden.
    child->setVisible(false);
    child->setVisible(true);
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(child->isShown());
    g_log.clear();
    parent->setVisible(true);
    EXPECT_TRUE(child->isShown());
    // Showing the parent lays out and shows the child before the parent itself.
    EXPECT_EQ((std::vector<std::string>{"layout c", "showing c", "layout p", "showing p"}), g_log);
}

TEST_F(WindowTest, NativeWindowsAreCreatedHiddenAndFoundFromTheirHandle) {
    Reference<Top> top(new Top("top"));
    // A window hidden before create gets a native window that is not visible. Its pane stays
    // invisible until the top is shown.
    top->setVisible(false);
    top->create(nullptr);
    ASSERT_TRUE(top->isRealized());
    EXPECT_FALSE(IsWindowVisible(top->getHandle()));
    // findWindow maps a handle back to its window, and returns null for foreign or null handles.
    EXPECT_EQ(top.get(), IWindow::findWindow(top->getHandle()));
    EXPECT_EQ(nullptr, IWindow::findWindow(GetDesktopWindow()));
    EXPECT_EQ(nullptr, IWindow::findWindow(nullptr));

    Probe* pane = new Probe("pane", Pane);
    top->add(pane); // realised at once under a realised parent
    ASSERT_TRUE(pane->isRealized());
    EXPECT_EQ(top->getHandle(), GetParent(pane->getHandle()));
    EXPECT_EQ(string("dalmarth_pane"), pane->getClass());
    EXPECT_FALSE(IsWindowVisible(pane->getHandle()));
    top->setVisible(true);
    EXPECT_TRUE(IsWindowVisible(pane->getHandle()));
    top->destroy();
}

// A handler that destroys its own window (whose only reference is its own)
// and returns: the window lives until the dispatch is over.
TEST_F(WindowTest, AWindowDestroyedByItsOwnHandlerLivesUntilTheDispatchEnds) {
    class SelfDestroying : public Top {
    public:
        SelfDestroying() : Top("self") {}
        // The window destroys itself inside the WM_APP handler and logs afterwards. The handler's
        // line must come before the deletion's.
        bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override {
            if (msg != WM_APP)
                return Top::onMsg(msg, wParam, lParam, result);
            destroy();
            g_log.push_back("handler done");
            return false;
        }
    };
    // No Reference is taken, so the window's own reference is the only one.
    IWindow* window = new SelfDestroying;
    window->create(nullptr);
    ASSERT_TRUE(window->isRealized());
    SendMessageA(window->getHandle(), WM_APP, 0, 0);
    ASSERT_TRUE(logHas("delete self"));
    EXPECT_LT(indexOf("handler done"), indexOf("delete self"));
}

TEST_F(WindowTest, SubclassedEditKeepsItsOwnBehaviour) {
    Reference<Top> top(new Top("top"));
    top->create(nullptr);
    struct Edit : IWindow {
        void realize(IWindow* parent) override {
            createWindow(parent, "EDIT", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, nullptr);
        }
    };
    Edit* edit = new Edit;
    // Text set before realisation is carried into the EDIT control when add() realises it.
    edit->setText("before");
    top->add(edit);
    EXPECT_EQ(string("before"), edit->getText());
    // Selecting everything (0 to -1) makes the replacement take the place of "before".
    // getTrimmedText then strips the spaces and the tab, leaving "typed".
    edit->sendMessage(EM_SETSEL, 0, -1);
    edit->sendMessage(EM_REPLACESEL, 0, reinterpret_cast<LParam>("  typed\t"));
    EXPECT_EQ(string("typed"), edit->getTrimmedText());
    EXPECT_EQ(IWindow::findWindow(edit->getHandle()), edit);
    top->destroy();
    pump();
}

TEST_F(WindowTest, DestroyTellsListenersFirstThenChildrenThenDestroyed) {
    Top* top = new Top("top");
    Probe* light = new Probe("light", Lightweight);
    Probe* pane = new Probe("pane", Pane);
    top->add(light);
    top->add(pane);
    top->create(nullptr);
    Reference<LogListener> first(new LogListener("first"));
    Reference<LogListener> second(new LogListener("second"));
    // Removing second while first runs does not stop it: second is still called exactly once,
    // right after first.
    first->action = [&](IWindowEvent* e) {
        EXPECT_EQ(top, e->getWindow());
        top->removeDestroyListener(second); // still called, once
    };
    top->addDestroyListener(first);
    top->addDestroyListener(second);
    Reference<LogListener> lightListener(new LogListener("light"));
    light->addDestroyListener(lightListener);
    HWND hwnd = top->getHandle();
    top->destroy();
    pump();
    EXPECT_FALSE(IsWindow(hwnd));
    int firstAt = indexOf("event first code=0"), secondAt = indexOf("event second code=0");
    ASSERT_GE(firstAt, 0);
    EXPECT_EQ(firstAt + 1, secondAt);
    EXPECT_LT(secondAt, indexOf("event light code=0"));
    // On destroy, every destroy listener runs first (the top's, then the child's), then the
    // children report destroyed, then the top, then the deletion.
    EXPECT_LT(indexOf("destroyed light"), indexOf("destroyed top"));
    EXPECT_LT(indexOf("destroyed top"), indexOf("delete top"));
    EXPECT_TRUE(logHas("delete light"));
    EXPECT_TRUE(logHas("delete pane"));
    EXPECT_EQ(1, static_cast<int>(std::count(g_log.begin(), g_log.end(), "event second code=0")));
}

TEST_F(WindowTest, AWindowNeverRealisedTakesItsRegistrationsAlong) {
    // Left behind, they would serve a later window at the same address.
    struct Counted : EventListener {
        ~Counted() override { g_log.push_back("listener gone"); }
        void onEvent(IBase*) override { g_log.push_back("listener called"); }
    };
    g_log.clear();
    {
        Reference<Probe> loose(new Probe("loose", Unrealised));
        getWindowNotifier()->addListener(loose, Reference<EventListener>(new Counted), WM_COMMAND,
                                         0);
    }
    EXPECT_EQ((std::vector<std::string>{"delete loose", "listener gone"}), g_log);
}

// A top window with a lightweight panel that holds a disabled and an
// enabled lightweight button.
struct MouseScene {
    MouseScene() {
        top = new Top("top");
        panel = new Probe("panel", Lightweight);
        disabled = new Probe("disabled", Lightweight);
        enabled = new Probe("enabled", Lightweight);
        top->add(panel);
        panel->add(disabled);
        panel->add(enabled);
        // The top's bounds are set before create; the children's bounds are set after.
        top->setBounds(nullptr, Rect(50, 50, 350, 250), 0);
        top->create(nullptr);
        panel->setBounds(nullptr, Rect(10, 10, 210, 110), 0);
        disabled->setBounds(nullptr, Rect(20, 20, 60, 40), 0);
        enabled->setBounds(nullptr, Rect(100, 20, 140, 40), 0);
        disabled->setEnabled(false);
        // held keeps the top alive until the scene ends, and the destructor destroys it.
        held = top;
    }
    ~MouseScene() { top->destroy(); }
    LParam at(int x, int y) { return MAKELPARAM(x, y); }
    Top* top;
    Probe *panel, *disabled, *enabled;
    Reference<Top> held;
};

TEST_F(WindowTest, MouseBubblesPastDisabledWindowsAndCaptureWins) {
    MouseScene s;
    // findChild returns the deepest window at the point, disabled ones included. Outside the panel
    // it returns the top.
    EXPECT_EQ(s.disabled, s.top->findChild(Point(30, 30)));
    EXPECT_EQ(s.panel, s.top->findChild(Point(80, 80)));
    EXPECT_EQ(s.top, s.top->findChild(Point(250, 150)));
    g_log.clear();
    SendMessageA(s.top->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, s.at(30, 30));
    // The click at (30, 30) skips the disabled button and reaches the panel. The coordinates stay
    // in the top's client space.
    EXPECT_EQ((std::vector<std::string>{"click panel 30,30"}), g_log);

    g_log.clear();
    s.enabled->takesClicks = false;
    SendMessageA(s.top->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, s.at(110, 30));
    EXPECT_EQ((std::vector<std::string>{"click enabled 110,30", "click panel 110,30"}), g_log);

    g_log.clear();
    s.enabled->captureCursor();
    // With capture, a move over the disabled button goes to enabled alone. The first release
    // reports true, and a second has nothing to release.
    SendMessageA(s.top->getHandle(), WM_MOUSEMOVE, 0, s.at(30, 30));
    EXPECT_EQ((std::vector<std::string>{"move enabled"}), g_log);
    EXPECT_TRUE(s.enabled->releaseCursor());
    EXPECT_FALSE(s.enabled->releaseCursor());
}

TEST_F(WindowTest, FocusMovesBetweenLightweightWindowsOfOneHandle) {
    MouseScene s;
    s.top->setVisible(true);
    SetForegroundWindow(s.top->getHandle());
    ASSERT_TRUE(s.panel->requestFocus());
    pump();
    g_log.clear();
    ASSERT_TRUE(s.enabled->requestFocus());
    // Focus leaves the panel, reaches enabled, and then each parent in turn is told which child
    // now holds focus.
    EXPECT_EQ((std::vector<std::string>{"lost panel", "focus enabled",
                                        "childfocus panel <- enabled", "childfocus top <- panel"}),
              g_log);
    EXPECT_TRUE(s.enabled->hasFocus());
    // A disabled window refuses focus, and the focus stays where it was.
    EXPECT_FALSE(s.disabled->requestFocus());
    EXPECT_TRUE(s.enabled->hasFocus());

    g_log.clear();
    s.enabled->setVisible(false); // hiding the focus window drops the focus
    EXPECT_FALSE(s.enabled->hasFocus());
    EXPECT_TRUE(logHas("lost enabled"));

    Reference<Probe> loose(new Probe("loose", Unrealised));
    // An unrealised window accepts the request but does not take focus.
    EXPECT_TRUE(loose->requestFocus()); // unrealised: true, nothing changes
    EXPECT_FALSE(loose->hasFocus());
}

TEST_F(WindowTest, CommandAndNotifyBecomeWindowEvents) {
    Reference<Top> top(new Top("top"));
    Probe* pane = new Probe("pane", Pane);
    top->add(pane);
    top->create(nullptr);
    Reference<LogListener> onCommand(new LogListener("cmd"));
    onCommand->action = [](IWindowEvent* e) {
        g_log.push_back("id=" + std::to_string(e->getCommandId()));
        e->setResult(7);
    };
    getWindowNotifier()->addListener(pane, onCommand, WM_COMMAND, 5);
    g_log.clear();
    // The notify code 5 in the high word matches the listener's registration. The id 42 in the low
    // word is read by getCommandId, and setResult(7) becomes SendMessage's return value.
    LRESULT r = SendMessageA(top->getHandle(), WM_COMMAND, MAKEWPARAM(42, 5),
                             reinterpret_cast<LPARAM>(pane->getHandle()));
    EXPECT_EQ(7, r);
    EXPECT_EQ((std::vector<std::string>{"event cmd code=5", "id=42"}), g_log);

    Reference<LogListener> onNotify(new LogListener("notify"));
    LParam wanted = 0;
    onNotify->action = [&](IWindowEvent* e) {
        EXPECT_NE(nullptr, e->getNotifyHeader());
        e->setResult(wanted);
    };
    getWindowNotifier()->addListener(pane, onNotify, WM_NOTIFY, 0);
    // The header names the pane as its source. The code is stored as an unsigned value.
    NMHDR header = {pane->getHandle(), 1, static_cast<UINT>(-12)};
    wanted = 3;
    EXPECT_EQ(3, SendMessageA(top->getHandle(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)));
    wanted = 4; // lets the message reach the default procedure (which answers 0)
    EXPECT_EQ(0, SendMessageA(top->getHandle(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)));
    top->destroy();
}

TEST_F(WindowTest, TimersAndNullWindowsRunOnTheMessageLoop) {
    struct Count : EventListener {
        void onEvent(IBase* event) override {
            tags.push_back(asTimerEvent(event)->getTag());
            // The listener rearms itself twice with the same tag, so it fires three times in all.
            // After that no timer with the tag remains.
            if (rearm-- > 0)
                addTimer(0, this, event ? asTimerEvent(event)->getTag() : nullptr, false);
        }
        std::vector<void*> tags;
        int rearm = 2;
    };
    Reference<Count> count(new Count);
    void* tag = &count;
    unsigned int id = addTimer(0, count, tag, false);
    // The returned id must not be 0xFFFFFFFF.
    EXPECT_NE(0xFFFFFFFFu, id);
    ASSERT_TRUE(pump([&] { return count->tags.size() >= 3; }));
    EXPECT_FALSE(hasTimer(count, tag));
    removeTimerByID(id); // already fired: nothing

    struct Msgs : EventListener {
        void onEvent(IBase* event) override {
            IMsgEvent* e = asMsgEvent(event);
            source = e->getSource();
            wParam = e->getWParam();
            lParam = e->getLParam();
        }
        IBase* source = nullptr;
        WParam wParam = 0;
        LParam lParam = 0;
    };
    Reference<Msgs> msgs(new Msgs);
    // The null window is realised at once but never visible. Messages of the given number posted
    // to it come back as message events.
    Reference<IWindow> nullWindow(createNullWindow(WM_APP + 1, msgs));
    ASSERT_TRUE(nullWindow->isRealized());
    EXPECT_FALSE(IsWindowVisible(nullWindow->getHandle()));
    EXPECT_TRUE(nullWindow->postMessage(WM_APP + 1, 17, -5));
    ASSERT_TRUE(pump([&] { return msgs->wParam == 17; }));
    EXPECT_EQ(-5, msgs->lParam);
    // The event carries both parameters unchanged (17 and -5), and the null window as its source.
    EXPECT_EQ(static_cast<IBase*>(nullWindow.get()), msgs->source);
    // A sent message returns 0.
    EXPECT_EQ(0, nullWindow->sendMessage(WM_APP + 1, 1, 2));
    nullWindow->destroy();
}

TEST_F(WindowTest, ContextRestoresTheFontItFoundAndFontsFollowTheDpi) {
    // With no window, the context belongs to the screen.
    Reference<IDC> dc(createWindowDC(nullptr)); // no window: the screen
    ASSERT_TRUE(dc);
    HGDIOBJ original = GetCurrentObject(dc->getHandle(), OBJ_FONT);
    unsigned int savedDpi = getDPI();
    setDPI(96);
    Reference<IFont> a(createFont(11, false, false, false, DEFAULT_CHARSET));
    Reference<IFont> b(createFont(11, true, false, false, DEFAULT_CHARSET));
    EXPECT_TRUE(dc->selectFont(a));
    EXPECT_TRUE(dc->selectFont(b));
    // restoreObjects puts back the font that was current before the first selectFont, not the one
    // selected before b.
    dc->restoreObjects();
    EXPECT_EQ(original, GetCurrentObject(dc->getHandle(), OBJ_FONT));

    // A width of 0 gives an empty string. Text that fits comes back whole and reports a positive
    // width.
    EXPECT_EQ(string(), dc->ellipsizeText("anything", 0, nullptr));
    int used = -1;
    EXPECT_EQ(string("ok"), dc->ellipsizeText("ok", 1000, &used));
    EXPECT_GT(used, 0);
    // Cut text ends in "...", and the width used may exceed the limit of 40 by at most 1.
    string cut = dc->ellipsizeText("a rather long piece of text", 40, &used);
    EXPECT_EQ(string("..."), cut.substr(cut.size() - 3));
    EXPECT_LE(used, 41);

    // After the change to 144, font a (made at 96) reports a height of -16 and 144 as its DPI. The
    // saved DPI is put back at the end.
    setDPI(144);
    LOGFONTW lf;
    GetObjectW(a->getHandle(), sizeof(lf), &lf);
    EXPECT_EQ(-16, lf.lfHeight);
    EXPECT_EQ(144u, a->getMadeForDPI());
    setDPI(savedDpi);
}

TEST_F(WindowTest, DpiChangeReachesEveryWindowOfTheTree) {
    struct Counting : Probe {
        using Probe::Probe;
        void dpiChanged() override { g_log.push_back("dpi " + name); }
    };
    Reference<Counting> root(new Counting("root", Unrealised));
    Counting* child = new Counting("child", Unrealised);
    root->add(child);
    child->add(new Counting("grandchild", Unrealised));
    g_log.clear();
    // The change reaches even unrealised windows, visiting a parent before its children.
    root->doDpiChange();
    EXPECT_EQ((std::vector<std::string>{"dpi root", "dpi child", "dpi grandchild"}), g_log);
}

TEST_F(WindowTest, IconSizesFallBack) {
    HICON h16 = CopyIcon(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION)));
    HICON h24 = CopyIcon(h16);
    // Only the 16 and 24 slots are filled. A request for 20 or 32 returns the 16 handle, 22
    // returns the 24 handle, and getVariant returns the icon itself.
    Reference<IIcon> icon(createIcon(h16, nullptr, h24, nullptr));
    EXPECT_EQ(h16, icon->getHandle(20));
    EXPECT_EQ(h16, icon->getHandle(32));
    EXPECT_EQ(h24, icon->getHandle(22));
    EXPECT_EQ(icon.get(), icon->getVariant());
}

// A canvas that records the messages its procedure receives.
class Recording : public Top {
public:
    using Top::Top;
    // Returning false leaves every message unhandled, so default processing still runs after the
    // log line.
    bool onMsg(unsigned int msg, WParam wParam, LParam, LParam*) override {
        if (msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_APP + 7)
            g_log.push_back("proc " + std::to_string(msg) + " " + std::to_string(wParam));
        return false;
    }
};

struct Hook : IMessageHook {
    bool onMessage(tagMSG* msg) override {
        if (msg->message == WM_APP + 7) {
            g_log.push_back("hook");
            // Returning true consumes WM_APP + 7, so the window procedure never sees it.
            return true;
        }
        return false;
    }
};

// The filter takes every key press, so none of them reaches translation or the window procedure.
bool keyNavigationTakesKeys(tagMSG* msg) {
    if (msg->message != WM_KEYDOWN)
        return false;
    g_log.push_back("keynav");
    return true;
}

TEST_F(WindowTest, LoopStepOffersTheHookAndFiltersBeforeTranslating) {
    pump();
    Reference<Recording> top(new Recording("top"));
    top->create(nullptr);
    pump();
    g_log.clear();
    HWND hwnd = top->getHandle();
    Hook hook, other;
    setMessageHook(&hook);
    // Clearing a hook that is not installed leaves the installed one in place.
    clearMessageHook(&other); // not the installed one: stays
    PostMessageA(hwnd, WM_APP + 7, 1, 0);
    processNextMessage();
    EXPECT_EQ((std::vector<std::string>{"hook"}), g_log);

    g_log.clear();
    clearMessageHook(&hook);
    PostMessageA(hwnd, WM_APP + 7, 2, 0);
    processNextMessage();
    // With the hook cleared, the procedure gets WM_APP + 7, which is 32775.
    EXPECT_EQ((std::vector<std::string>{"proc 32775 2"}), g_log);

    g_log.clear();
    setMessageFilter(KeyNavigationFilter, keyNavigationTakesKeys);
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0x1E0001);
    processNextMessage();
    pump();
    // A key press the filter takes is never translated, so no WM_CHAR follows.
    EXPECT_EQ((std::vector<std::string>{"keynav"}), g_log); // never translated to WM_CHAR
    setMessageFilter(KeyNavigationFilter, nullptr);

    g_log.clear();
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0x1E0001);
    processNextMessage();
    pump();
    // Without the filter, the key press (256, 'A' = 65) reaches the procedure, and translation
    // adds a second line for WM_CHAR.
    ASSERT_EQ(2u, g_log.size());
    EXPECT_EQ("proc 256 65", g_log[0]);
    top->destroy();
}

TEST_F(WindowTest, DpiChangeOfAChildWindowStaysInItsSubtree) {
    unsigned int saved = getDPI();
    setDPI(96);
    Reference<Top> top(new Top("top"));
    Probe* pane = new Probe("pane", Pane);
    top->add(pane);
    top->create(nullptr);
    RECT suggested = {10, 10, 410, 310};
    Rect paneBefore = pane->getBounds();
    // A DPI change sent to a child window leaves the global DPI and the child's bounds unchanged.
    SendMessageA(pane->getHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(96u, getDPI());
    EXPECT_TRUE(paneBefore == pane->getBounds());
    SendMessageA(top->getHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(144u, getDPI());
    // Sent to the top window, the change sets the DPI to 144 and moves the top to the suggested
    // rectangle.
    EXPECT_TRUE(Rect(10, 10, 410, 310) == top->getBounds());
    top->destroy();
    setDPI(saved);
}

TEST_F(WindowTest, FrameSizesStayWithinTheToolkitLimit) {
    Reference<Top> top(new Top("top"));
    top->setVisible(false);
    top->create(nullptr);
    // A huge client area gives a frame no larger than 16384 on each axis.
    Point frame = top->clientAreaToFrame(Point(100000, 100000));
    EXPECT_LE(frame.x, 16384);
    EXPECT_LE(frame.y, 16384);
    Point empty = top->clientAreaToFrame(Point(0, 0));
    EXPECT_GT(empty.y, 0); // a caption and borders
    // Converting to the frame and back returns the same client size. A 1×1 frame, smaller than the
    // borders, gives a client area of 0×0.
    EXPECT_EQ(Point(200, 100), top->frameToClientArea(top->clientAreaToFrame(Point(200, 100))));
    EXPECT_EQ(Point(0, 0), top->frameToClientArea(Point(1, 1)));
    top->destroy();
}

TEST_F(WindowTest, FlagsTextAndFit) {
    Reference<IFlag> glyph(createFlag('*', "dynamic", Color(1, 2, 3), 0));
    Reference<IFlag> bare(createFlag('D', "", Color(), 5));
    Reference<IFlag> none(createFlag('\0', "ignored", Color(), 0));
    // A glyph with text reads "glyph - text". With empty text only the glyph is shown. The '\0'
    // glyph gives empty text, and the text passed with it is ignored.
    EXPECT_EQ(string("* - dynamic"), glyph->getText());
    EXPECT_EQ(string("D"), bare->getText());
    EXPECT_EQ(5, bare->getValue());
    EXPECT_EQ(string(), none->getText());
    EXPECT_TRUE(Color(1, 2, 3) == glyph->getColor());

    Reference<IDC> dc(createScreenDC());
    int width = dc->getCharWidth('*');
    ASSERT_GT(width, 0);
    EXPECT_EQ(0, none->draw(dc, Rect(0, 0, 50, 20)));
    // draw returns the width used, or 0 when the rectangle is too narrow: one pixel less than the
    // glyph's width draws nothing.
    EXPECT_EQ(0, glyph->draw(dc, Rect(0, 0, width - 1, 20)));
    EXPECT_EQ(width, glyph->draw(dc, Rect(0, 0, width, 20)));

    HICON h16 = CopyIcon(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION)));
    Reference<IFlag> icon(createFlag(createIcon(h16, nullptr, nullptr, nullptr), 18, "icon"));
    // The icon flag needs its full width of 18. At 17 it draws nothing, and it has no colour of
    // its own.
    EXPECT_EQ(0, icon->draw(dc, Rect(0, 0, 17, 20)));
    EXPECT_EQ(18, icon->draw(dc, Rect(0, 0, 18, 20)));
    EXPECT_EQ(string("icon"), icon->getText());
    EXPECT_TRUE(Color() == icon->getColor());
}

} // namespace
