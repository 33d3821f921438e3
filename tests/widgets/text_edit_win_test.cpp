// The text edits on screen with posted input: typing, Shift+arrows, the
// double click, the context menu, the clipboard both ways, read-only and
// password modes, and the multi-line edit over the system control.
#include <winsock2.h>
#include <windows.h>

#include "uik/app.h"
#include "uik/keynav.h"
#include "uik/tooltip.h"
#include "uik/window_event.h"
#include "widgets/text_edit.h"
#include "widgets/widget_event.h"
#include "widget_gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the std::string from the pointer and the length, so embedded zero bytes survive and gtest
// can print both sides of a mismatch.
std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

// Counts change events from every listener that uses countChange; SetUp and some tests reset it to
// zero before the count they check.
int g_changes = 0;
void countChange(IBase*) {
    ++g_changes;
}

// Keys posted to the menu's modal loop from a timer once it runs.
std::vector<int> g_menuKeys;
// The window that pressMenuKeys posts to; menu() sets it together with g_menuKeys before the timer
// can fire.
HWND g_menuOwner = nullptr;

// A thread timer (null window), so it still fires inside the popup menu's modal loop; it kills
// itself first so the keys are posted only once.
void CALLBACK pressMenuKeys(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (int vk : g_menuKeys)
        wgui::postKey(g_menuOwner, vk);
}

// Each test gets a host window with one single-line edit at (10,10)-(210,34) and a listener that
// counts its change events.
class TextEditOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        g_changes = 0;
        // Clears any Shift or Ctrl left over from an earlier test, which would otherwise turn
        // posted keys into selections or shortcuts.
        wgui::setModifiers(false, false);
        host = new wgui::Host(Rect(60, 60, 460, 160));
        wgui::open(host);
        // Two false flags give the single-line edit; the native test below passes true first for
        // the multi-line edit over the system control.
        edit = createTextEdit(false, false);
        host->add(edit);
        edit->setBounds(nullptr, Rect(10, 10, 210, 34), 0);
        face = static_cast<ITextEdit*>(edit->cast(ITextEdit::ID));
        listener = new FunctionListener(countChange);
        face->addChangeListener(listener);
        // Lets the window be realised before a test posts input to it.
        wgui::pump();
    }
    void TearDown() override {
        wgui::setModifiers(false, false);
        // Destroys the host and pumps, so its teardown messages are handled before the next test
        // opens a window.
        host->destroy();
        wgui::pump();
    }
    HWND hwnd() { return host->getHandle(); }
    // A click into the edit at x pixels from its left edge.
    void clickAt(int x) {
        // Input is posted to the host window, whose coordinates these are: the edit starts at x =
        // 10, and y = 20 lies within its 10 to 34 height.
        wgui::postClick(hwnd(), Point(10 + x, 20));
        wgui::pump();
    }
    void type(char const* text) {
        // All characters are queued first; the single pump then delivers them in order.
        for (char const* c = text; *c; ++c)
            wgui::postChar(hwnd(), *c);
        wgui::pump();
    }
    void key(int vk) {
        wgui::postKey(hwnd(), vk);
        wgui::pump();
    }
    // Gives the anchor first and the moving end second, unordered: after Shift+Left from the end
    // of 9 characters it returns 9 and 6.
    void selection(unsigned int& start, unsigned int& end) { face->getSelection(start, end); }
    // Opens the context menu and presses the keys in its loop.
    void menu(std::vector<int> keys) {
        // The timer must be armed before the right click, because the menu's modal loop runs
        // inside the pump and only a timer can reach it.
        g_menuKeys = keys;
        g_menuOwner = hwnd();
        SetTimer(nullptr, 0, 200, pressMenuKeys);
        wgui::postMouse(hwnd(), WM_RBUTTONDOWN, Point(30, 20), MK_RBUTTON);
        wgui::postMouse(hwnd(), WM_RBUTTONUP, Point(30, 20));
        wgui::pump();
        // Gives the chosen command time to finish once the menu closes.
        wgui::pumpFor(100);
    }

    Reference<wgui::Host> host;
    Reference<IWindow> edit;
    ITextEdit* face = nullptr;
    Reference<EventListener> listener;
};

TEST_F(TextEditOnScreen, TypingShiftArrowsAndDoubleClick) {
    clickAt(5);
    ASSERT_TRUE(edit->hasFocus());
    type("interface");
    EXPECT_EQ("interface", str(edit->getText()));
    // Each typed character reports its own change, so nine characters give nine.
    EXPECT_EQ(9, g_changes);

    // Shift held, so each Left extends the selection from the anchor at the end.
    wgui::setModifiers(false, true);
    key(VK_LEFT);
    key(VK_LEFT);
    key(VK_LEFT);
    wgui::setModifiers(false, false);
    unsigned int start, end;
    selection(start, end);
    EXPECT_EQ(9u, start);
    EXPECT_EQ(6u, end);
    // The typed character replaces the selected "ace" at 6 to 9.
    type("X");
    EXPECT_EQ("interfX", str(edit->getText()));

    // A double click at x = 20 in "interfX" selects all seven characters.
    wgui::postMouse(hwnd(), WM_LBUTTONDBLCLK, Point(20, 20), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(20, 20));
    wgui::pump();
    selection(start, end);
    EXPECT_EQ(0u, start);
    EXPECT_EQ(7u, end);
}

TEST_F(TextEditOnScreen, ClipboardRoundTrip) {
    clickAt(5);
    type("bridge1");
    face->setSelection(0, 6);
    type("\x03"); // Ctrl+C
    EXPECT_EQ("bridge", wgui::clipboardText());
    // On paste the tab and the CR LF are dropped, leaving "local".
    wgui::putClipboard("lo\tcal\r\n");
    key(VK_END);
    type("\x16"); // Ctrl+V: control bytes dropped
    EXPECT_EQ("bridge1local", str(edit->getText()));
    face->setSelection(6, 12);
    type("\x18"); // Ctrl+X
    EXPECT_EQ("1local", wgui::clipboardText());
    EXPECT_EQ("bridge", str(edit->getText()));
}

TEST_F(TextEditOnScreen, ContextMenuCopiesAndPastes) {
    clickAt(5);
    type("vlan10");
    face->setSelection(0, 4);
    wgui::putClipboard("old");
    menu({VK_DOWN, VK_DOWN, VK_RETURN}); // Cut, Copy: choose Copy
    EXPECT_EQ("vlan", wgui::clipboardText());
    EXPECT_EQ("vlan10", str(edit->getText()));
    face->setSelection(4, 6);
    // The selection 4 to 6 covers "10", which the pasted "vlan" replaces.
    menu({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}); // Paste over "10"
    EXPECT_EQ("vlanvlan", str(edit->getText()));
    menu({VK_ESCAPE}); // dismissed: nothing
    EXPECT_EQ("vlanvlan", str(edit->getText()));
}

TEST_F(TextEditOnScreen, ReadOnlyAndPasswordModes) {
    clickAt(5);
    type("secret");
    // The mask is set after typing, so the text is still "secret" but copying is refused.
    face->setPasswordChar('*');
    face->setSelection(0, 6);
    wgui::putClipboard("kept");
    type("\x03");
    EXPECT_EQ("kept", wgui::clipboardText()); // a password is never copied

    face->setPasswordChar(0);
    face->setEditable(false);
    // Resets the count so that only changes made while read-only are counted.
    g_changes = 0;
    // A printable character, a backspace and Delete are each refused without a change event.
    type("x\x08");
    key(VK_DELETE);
    EXPECT_EQ(0, g_changes);
    face->clear(); // the menu's "Delete" reports a change even when read-only
    EXPECT_EQ("secret", str(edit->getText()));
    EXPECT_EQ(1, g_changes);
    // Lets the repaint after setEditable land before the pixel is read; (200,30) lies inside the
    // edit's bounds.
    wgui::pump();
    // A read-only edit shows the button face, not the window colour.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), wgui::pixelAt(hwnd(), Point(200, 30)));
}

TEST(NativeEditOnScreen, SetTextKeepsSelectionAndEventsArrive) {
    Reference<wgui::Host> host(new wgui::Host(Rect(60, 60, 460, 260)));
    wgui::open(host);
    Reference<IWindow> edit(createTextEdit(true, false));
    ITextEdit* face = static_cast<ITextEdit*>(edit->cast(ITextEdit::ID));
    ASSERT_TRUE(face);
    EXPECT_EQ(nullptr, edit->cast(6)); // no IStatic face
    g_changes = 0;
    Reference<EventListener> listener(new FunctionListener(countChange));
    face->addChangeListener(listener);
    host->add(edit);
    edit->setBounds(nullptr, Rect(10, 10, 300, 150), 0);
    // CR LF separates the two lines of the multi-line edit.
    edit->setText("first line\r\nsecond line");
    wgui::pump();
    face->setSelection(2, 5);
    // Setting the same text again leaves the selection 2 to 5 where it was.
    edit->setText("first line\r\nsecond line");
    unsigned int start = 0, end = 0;
    face->getSelection(start, end);
    EXPECT_EQ(2u, start);
    EXPECT_EQ(5u, end);
    // A shorter text clamps both ends of the selection to its length.
    edit->setText("fi");
    face->getSelection(start, end);
    EXPECT_EQ(2u, start); // as far as the new text reaches
    EXPECT_EQ(2u, end);
    edit->requestFocus();
    wgui::postChar(edit->getHandle(), 'x');
    // Pumps until the predicate holds, so the asynchronous change notification has arrived before
    // the check.
    wgui::pump([&] { return g_changes > 0; });
    EXPECT_EQ(1, g_changes); // EN_CHANGE through the window notifier
    face->setEditable(false);
    EXPECT_FALSE(face->isEditable());
    // Read-only switches the background to the button face colour.
    EXPECT_EQ(Color(SysColor(COLOR_BTNFACE)), edit->getBackground());
    host->destroy();
    wgui::pump();
}

} // namespace

namespace {

// A default button for Enter to press.
class DefaultButton : public IWindow, public IDefaultButton {
public:
    void realize(IWindow* parent) override { createLightweight(parent); }
    // Hands out the IDefaultButton face for its ID, so Enter handling can find this button; every
    // other ID goes to IWindow.
    void* cast(unsigned int id) override {
        if (id == IDefaultButton::ID)
            return static_cast<IDefaultButton*>(this);
        return IWindow::cast(id);
    }
    bool isDefault() override { return true; }
    // Counts presses so the test can tell which Enter reached the button.
    void click() override { ++clicks; }
    int clicks = 0;
};

class EditNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        // Installs the filter that moves focus on Tab and arrow keys; TearDown removes it so later
        // tests run without it.
        installKeyNavigation();
        wgui::setModifiers(false, false);
        host = new wgui::Host(Rect(60, 60, 460, 300));
        wgui::open(host);
    }
    void TearDown() override {
        setMessageFilter(KeyNavigationFilter, nullptr);
        host->destroy();
        wgui::pump();
    }
    // Adds the window to the host, sets its bounds and returns it, so tests can place and keep a
    // pointer in one call.
    IWindow* place(IWindow* w, Rect const& r) {
        host->add(w);
        w->setBounds(nullptr, r, 0);
        return w;
    }
    Reference<wgui::Host> host;
};

TEST_F(EditNavigation, TabbingInSelectsTheWholeTextAndAClickDoesNot) {
    IWindow* first = place(createTextEdit(false, false), Rect(10, 10, 200, 34));
    IWindow* second = place(createTextEdit(false, false), Rect(10, 40, 200, 64));
    first->setText("alpha");
    second->setText("beta");
    wgui::pump();
    // (14,20) lies inside the first edit, so the click focuses it with a caret and no selection.
    wgui::postClick(host->getHandle(), Point(14, 20));
    wgui::pump();
    ASSERT_TRUE(first->hasFocus());
    unsigned int start, end;
    static_cast<ITextEdit*>(first->cast(ITextEdit::ID))->getSelection(start, end);
    EXPECT_EQ(start, end);
    wgui::postKey(host->getHandle(), VK_TAB);
    wgui::pump();
    ASSERT_TRUE(second->hasFocus());
    static_cast<ITextEdit*>(second->cast(ITextEdit::ID))->getSelection(start, end);
    // Tabbing into "beta" selects all four characters.
    EXPECT_EQ(0u, start);
    EXPECT_EQ(4u, end);
    // Up and Down move the focus on; Left and Right stay in the edit.
    wgui::postKey(host->getHandle(), VK_LEFT);
    wgui::pump();
    EXPECT_TRUE(second->hasFocus());
    wgui::postKey(host->getHandle(), VK_UP);
    wgui::pump();
    EXPECT_TRUE(first->hasFocus());
}

TEST_F(EditNavigation, EnterInAMultiLineEditWithEnterNotTakenPressesTheDefaultButton) {
    Reference<DefaultButton> button(new DefaultButton);
    place(button, Rect(300, 10, 380, 34));
    // Flags true, true give a multi-line edit that passes Enter on; true, false gives one that
    // takes Enter itself.
    IWindow* passing = place(createTextEdit(true, true), Rect(10, 10, 200, 80));
    IWindow* taking = place(createTextEdit(true, false), Rect(10, 90, 200, 160));
    wgui::pump();
    passing->requestFocus();
    wgui::postKey(passing->getHandle(), VK_RETURN);
    wgui::pump();
    EXPECT_EQ(1, button->clicks);
    taking->requestFocus();
    wgui::postKey(taking->getHandle(), VK_RETURN);
    wgui::pump();
    EXPECT_EQ(1, button->clicks); // Enter starts a new line instead
    EXPECT_EQ("\r\n", str(taking->getText()));
}

// Measures the tooltip against fresh one-line and two-line tooltips and returns 0 when its height
// matches neither.
int lineCount(IWindow* tooltip) {
    Reference<IWindow> one(createTooltip("x"));
    Reference<IWindow> two(createTooltip("x\ny"));
    int h1 = one->computeSize(-1, -1).y, h2 = two->computeSize(-1, -1).y;
    int h = tooltip->computeSize(-1, -1).y;
    return h == h1 ? 1 : h == h2 ? 2 : 0;
}

TEST(IPAddressEditTooltip, DottedFormAndTheHostNameOfItsOwnAddress) {
    WSADATA data;
    // Winsock must be started before the edit can look up the host name for its own address.
    WSAStartup(MAKEWORD(1, 1), &data);
    Reference<wgui::Host> host(new wgui::Host(Rect(60, 60, 460, 160)));
    wgui::open(host);
    Reference<IWindow> edit(createIPAddressEdit());
    host->add(edit);
    // The edit gets its own preferred size, so inside at (20,20) falls within it.
    edit->setBounds(nullptr, Rect(Point(10, 10), edit->computeSize(-1, -1)), 0);
    Point inside(20, 20);

    struct {
        char const* text;
        char const* shown; // null: no tooltip
    } cases[] = {{"10.1", "10.0.0.1"},   {"255.255.255.255", "255.255.255.255"},
                 {"0.0.0.0", "0.0.0.0"}, {"router.lan", nullptr},
                 {"1.2.3.4.5", nullptr}, {"010.001.0.1", "8.1.0.1"}};
    // Each tooltip is checked by its size against a fresh tooltip holding the expected text; by
    // the usual dotted-address rules "10.1" puts 1 in the low 24 bits and a leading zero makes 010
    // octal, which is 8.
    for (auto const& c : cases) {
        edit->setText(c.text);
        Reference<IWindow> tip(edit->getTooltipWindow(inside));
        if (!c.shown) {
            EXPECT_FALSE(tip) << c.text;
            continue;
        }
        ASSERT_TRUE(tip) << c.text;
        Reference<IWindow> want(createTooltip(c.shown));
        EXPECT_EQ(want->computeSize(-1, -1), tip->computeSize(-1, -1)) << c.text;
        // Realises the tooltip on the host, destroys it and pumps, so its messages finish before
        // the next case.
        tip->create(host);
        tip->destroy();
        wgui::pump();
    }

    // 127.0.0.1 gets its host name as a second line, once the look-up
    // answers. (The tooltips stay unrealised until the end: their height
    // then counts their lines without a frame.)
    edit->setText("127.0.0.1");
    Reference<IWindow> local(edit->getTooltipWindow(inside));
    ASSERT_TRUE(local);
    EXPECT_EQ(1, lineCount(local));
    // Waits up to 5000 ms for the host-name answer to add a second line.
    EXPECT_TRUE(wgui::pump([&] { return lineCount(local) == 2; }, 5000));

    // An answer for an earlier address never reaches a later one's tooltip.
    edit->setText("127.0.0.1");
    Reference<IWindow> asked(edit->getTooltipWindow(inside));
    edit->setText("127.0.0.2");
    Reference<IWindow> later(edit->getTooltipWindow(inside));
    // Gives any answer a second to arrive; neither tooltip may grow to two lines in that time.
    wgui::pumpFor(1000);
    EXPECT_EQ(1, lineCount(later));
    EXPECT_EQ(1, lineCount(asked));
    // All three are realised and destroyed only here, after their line counts have been read
    // unrealised.
    for (IWindow* tip : {local.get(), asked.get(), later.get()}) {
        tip->create(host);
        tip->destroy();
    }
    host->destroy();
    wgui::pump();
}

} // namespace
