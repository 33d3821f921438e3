// Keyboard navigation under Wine: keys posted to a top window go through the
// loop step with the navigation filter installed; each row of the table
// starts from a fresh window with the focus on a named window and checks
// where the focus went and what the key did or reached.
#include <windows.h>

#include "gui_support.h"
#include "uik/app.h"
#include "uik/keynav.h"
#include "uik/window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Shared by every fake window and the top window; SetUp and run clear it, so it holds just what
// one posted key caused.
std::vector<std::string> g_log;

// A lightweight child: a tab stop, a static window, a window that is not a
// tab stop but takes the focus from arrows, or an edit field (selects all).
enum Role { TabStop, Static, Arrowable, EditField };

class Field : public IWindow {
public:
    Field(std::string name, Role role) : name(std::move(name)), role(role) {
        // Only plain tab stops and edit fields are tab stops; Static and Arrowable windows are
        // not.
        setTabStop(role == TabStop || role == EditField);
    }
    void realize(IWindow* parent) override { createLightweight(parent); }
    unsigned int getDialogCode(tagMSG*) override {
        // Static answers DLGC_STATIC and EditField DLGC_HASSETSEL, which makes Tab select its
        // text; TabStop and Arrowable answer 0.
        return role == Static ? DLGC_STATIC : role == EditField ? DLGC_HASSETSEL : 0;
    }
    // Logs the key and uses it up, so the log shows the keys the navigation passed on to the
    // focus.
    bool onKeyDown(int key, int) override {
        g_log.push_back("key " + name + " " + std::to_string(key));
        return true;
    }
    std::string name;
    Role role;
};

// A button has the Static role and so is no tab stop; it offers IDefaultButton through cast, and
// click logs instead of acting.
class Button : public Field, public IDefaultButton {
public:
    Button(std::string name, bool isDefaultNow)
        : Field(std::move(name), Static), def(isDefaultNow) {}
    void* cast(unsigned int id) override {
        return id == IDefaultButton::ID ? static_cast<IDefaultButton*>(this) : Field::cast(id);
    }
    bool isDefault() override { return def; }
    void click() override { g_log.push_back("click " + name); }
    bool def;
};

class Strip : public Field, public ITabStrip {
public:
    explicit Strip(std::string name) : Field(std::move(name), Static) {}
    void* cast(unsigned int id) override {
        // Answers the tab strip interface for its ID and leaves every other ID to Field.
        return id == ITabStrip::ID ? static_cast<ITabStrip*>(this) : Field::cast(id);
    }
    void selectNext(bool forward) override {
        g_log.push_back("tab " + name + (forward ? " next" : " previous"));
    }
};

// The platform's multi-line edit: it wants all keys.
class MultiLineEdit : public IWindow {
public:
    void realize(IWindow* parent) override {
        // A real platform EDIT child with its own HWND, so keys can be posted to it directly.
        createWindow(parent, "EDIT", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, nullptr);
    }
    bool onMsg(unsigned int msg, WParam wParam, LParam, LParam*) override {
        if (msg == WM_KEYDOWN)
            g_log.push_back("edit " + std::to_string(wParam));
        // Returning false leaves the key to the edit's own handling after logging it.
        return false;
    }
};

// The top window is itself a candidate default button; def is false unless a test sets it.
class Top : public gui::TestTop, public IDefaultButton {
public:
    void* cast(unsigned int id) override {
        return id == IDefaultButton::ID ? static_cast<IDefaultButton*>(this) : IWindow::cast(id);
    }
    bool isDefault() override { return def; }
    void click() override { g_log.push_back("click top"); }
    bool onMsg(unsigned int msg, WParam, LParam, LParam* result) override {
        // The platform's multi-line edit posts WM_CLOSE on Esc when asked
        // for its dialog code with a message: not the navigation's doing.
        if (msg != EM_SETSEL && msg != WM_CLOSE)
            return false;
        if (msg == EM_SETSEL)
            g_log.push_back("select all");
        *result = 0;
        return true;
    }
    bool onKeyDown(int key, int) override {
        g_log.push_back("key top " + std::to_string(key));
        return true;
    }
    // The cases that expect Esc or Ctrl+F4 to close the window look for this line.
    void destroyed() override { g_log.push_back("destroyed"); }
    bool def = false;
};

// Candidates in order: a s b n x h d strip1 strip2 ok1 ok2 c edit (x: a
// panel holding the hidden h; d disabled).
struct Scene {
    Reference<Top> top;
    std::map<std::string, IWindow*> named;
    HWND foreign = nullptr;

    explicit Scene(bool topIsDefault) : top(new Top) {
        top->def = topIsDefault;
        addField(new Field("a", TabStop));
        addField(new Field("s", Static));
        addField(new Field("b", EditField));
        addField(new Field("n", Arrowable));
        Field* hidden = new Field("h", TabStop);
        // Hidden and disabled tab stops sit between n and the strips, so Tab from b must pass over
        // them.
        hidden->setVisible(false);
        Field* disabled = new Field("d", TabStop);
        disabled->setEnabled(false);
        addField(hidden);
        addField(disabled);
        addField(new Strip("strip1"));
        addField(new Strip("strip2"));
        addField(new Button("ok1", false));
        addField(new Button("ok2", true));
        addField(new Button("ok3", true));
        addField(new Field("c", TabStop));
        IWindow* edit = new MultiLineEdit;
        top->add(edit);
        named["edit"] = edit;
        named["top"] = top;
        // The top window is created only after all toolkit children have been added.
        top->create(nullptr);
        top->setBounds(nullptr, Rect(10, 10, 300, 200), 0);
        // A plain STATIC child unknown to the toolkit: the foreign window that cases give the
        // focus or post keys to.
        foreign = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                  top->getHandle(), nullptr, GetModuleHandleA(nullptr), nullptr);
        // Lets creation and sizing messages run before the test sets the focus.
        gui::loop();
    }
    ~Scene() {
        // Cases that close the top window have already destroyed it, so destroy runs only when it
        // is still realized.
        if (top->isRealized())
            top->destroy();
        gui::loop();
    }
    void addField(Field* f) {
        top->add(f);
        named[f->name] = f;
    }
    // Names the focused window by searching the map; "?" is a window outside the map, "none" no
    // focus at all.
    std::string focusName() {
        IWindow* focus = IWindow::getFocusWindow();
        for (auto const& n : named)
            if (n.second == focus)
                return n.first;
        return focus ? "?" : "none";
    }
};

struct Case {
    char const* what;
    char const* focus;    // window given the focus first ("foreign": the plain child HWND)
    char const* receiver; // "top", "edit" or "foreign": the HWND the key is posted to
    int vk;
    bool ctrl, shift;
    char const* focusAfter;
    std::vector<std::string> log;
};

class KeyNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test installs the navigation filter anew before any window is made.
        installKeyNavigation();
        g_log.clear();
    }
    void TearDown() override {
        // Keyboard state outlives a case, so a failed check must not leave Ctrl or Shift down for
        // the next test.
        gui::setModifiers(false, false);
        setMainWindow(nullptr);
    }

    void run(Case const& c, bool topIsDefault = false, bool topIsMain = false) {
        SCOPED_TRACE(c.what);
        // Every row gets a fresh scene, so a window destroyed by one row cannot affect the next.
        Scene scene(topIsDefault);
        if (topIsMain)
            setMainWindow(scene.top);
        std::string focus = c.focus;
        if (focus == "foreign")
            SetFocus(scene.foreign);
        else
            scene.named[focus]->requestFocus();
        gui::loop();
        // The focus on a foreign child HWND is the focus of the toolkit window around it.
        ASSERT_EQ(focus == "foreign" ? "top" : focus, scene.focusName());
        g_log.clear();
        std::string to = c.receiver;
        HWND hwnd = to == "edit"      ? scene.named["edit"]->getHandle()
                    : to == "foreign" ? scene.foreign
                                      : scene.top->getHandle();
        // The modifiers are set right before posting and cleared only after the loop, so the key
        // is handled while GetKeyState reports them.
        gui::setModifiers(c.ctrl, c.shift);
        gui::postKey(hwnd, c.vk);
        gui::loop();
        gui::setModifiers(false, false);
        // Cases that destroy the top window give no focus to check.
        if (c.focusAfter) {
            EXPECT_EQ(c.focusAfter, scene.focusName());
        }
        EXPECT_EQ(c.log, g_log);
        // Drops the main window before the scene is destroyed, so it does not outlive its row.
        setMainWindow(nullptr);
    }
};

TEST_F(KeyNavigation, KeysMoveTheFocusPressButtonsSwitchTabsAndClose) {
    std::string const tab = std::to_string(VK_TAB), right = std::to_string(VK_RIGHT),
                      enter = std::to_string(VK_RETURN), esc = std::to_string(VK_ESCAPE),
                      f4 = std::to_string(VK_F4);
    // Traced in scene order a s b n h d strip1 strip2 ok1 ok2 ok3 c edit: Tab from b passes n (no
    // tab stop), h (hidden), d (disabled), the strips and buttons (static role) and stops at c;
    // Enter presses ok2, the first whose isDefault is true.
    Case const cases[] = {
        {"Tab skips a static window into an edit field and selects its text",
         "a",
         "top",
         VK_TAB,
         false,
         false,
         "b",
         {"select all"}},
        {"Tab skips windows that are no tab stops, hidden or disabled",
         "b",
         "top",
         VK_TAB,
         false,
         false,
         "c",
         {}},
        {"Tab from the last tab stop wraps to the first",
         "c",
         "top",
         VK_TAB,
         false,
         false,
         "a",
         {}},
        {"Shift+Tab from the first wraps to the last", "a", "top", VK_TAB, false, true, "c", {}},
        {"Tab with the focus outside the candidates takes the first tab stop",
         "foreign",
         "top",
         VK_TAB,
         false,
         false,
         "a",
         {}},
        {"Shift+Tab from outside also takes the first tab stop",
         "foreign",
         "top",
         VK_TAB,
         false,
         true,
         "a",
         {}},
        {"arrows reach windows that are no tab stops; the key that moved the focus is used up",
         "b",
         "top",
         VK_RIGHT,
         false,
         false,
         "n",
         {}},
        {"arrows go backward over static windows, the key used up",
         "b",
         "top",
         VK_LEFT,
         false,
         false,
         "a",
         {}},
        {"the multi-line edit keeps Tab",
         "edit",
         "edit",
         VK_TAB,
         false,
         false,
         "edit",
         {"edit " + tab}},
        {"the multi-line edit keeps arrows",
         "edit",
         "edit",
         VK_RIGHT,
         false,
         false,
         "edit",
         {"edit " + right}},
        {"the multi-line edit keeps Enter",
         "edit",
         "edit",
         VK_RETURN,
         false,
         false,
         "edit",
         {"edit " + enter}},
        {"the multi-line edit keeps Esc",
         "edit",
         "edit",
         VK_ESCAPE,
         false,
         false,
         "edit",
         {"edit " + esc}},
        {"Enter presses the first default button",
         "a",
         "top",
         VK_RETURN,
         false,
         false,
         "a",
         {"click ok2"}},
        {"Ctrl+Tab switches the first tab strip only",
         "a",
         "top",
         VK_TAB,
         true,
         false,
         "a",
         {"tab strip1 next"}},
        {"Ctrl+Shift+Tab goes back", "a", "top", VK_TAB, true, true, "a", {"tab strip1 previous"}},
        {"Esc destroys a top window", "a", "top", VK_ESCAPE, false, false, nullptr, {"destroyed"}},
        {"Ctrl+F4 destroys it too", "a", "top", VK_F4, true, false, nullptr, {"destroyed"}},
        {"F4 alone is only dispatched", "a", "top", VK_F4, false, false, "a", {"key a " + f4}},
        {"a foreign control's window counts as part of the top window",
         "a",
         "foreign",
         VK_ESCAPE,
         false,
         false,
         nullptr,
         {"destroyed"}},
    };
    for (Case const& c : cases)
        run(c);
}

TEST_F(KeyNavigation, EnterPressesTheTopWindowFirstAndEscSparesTheMainWindow) {
    std::string const esc = std::to_string(VK_ESCAPE);
    // With def set, the top window comes before ok2 as the default button.
    run({"the top window is the first default button",
         "a",
         "top",
         VK_RETURN,
         false,
         false,
         "a",
         {"click top"}},
        true);
    // Esc does not destroy the main window; the key goes on to the focused a.
    run({"Esc in the main window is dispatched",
         "a",
         "top",
         VK_ESCAPE,
         false,
         false,
         "a",
         {"key a " + esc}},
        false, true);
}

TEST_F(KeyNavigation, SingleTabStopKeepsTheKeyAndFocusNextSkipsOnlyStatics) {
    Reference<Top> top(new Top);
    Field* only = new Field("only", TabStop);
    Field* quiet = new Field("quiet", Static);
    top->add(quiet);
    top->add(only);
    top->create(nullptr);
    top->setBounds(nullptr, Rect(10, 10, 200, 100), 0);
    only->requestFocus();
    gui::loop();
    g_log.clear();
    // only is the one tab stop, so Tab does not move the focus and reaches only as an ordinary
    // key.
    gui::postKey(top->getHandle(), VK_TAB);
    gui::loop();
    EXPECT_EQ(only, IWindow::getFocusWindow());
    EXPECT_EQ((std::vector<std::string>{"key only " + std::to_string(VK_TAB)}), g_log);

    // arrowable is added after creation; focusNext reaches it though it is no tab stop, while
    // wrapping back it passes the static quiet.
    Field* arrowable = new Field("arrowable", Arrowable);
    top->add(arrowable);
    EXPECT_TRUE(focusNext(top, only));
    EXPECT_EQ(arrowable, IWindow::getFocusWindow());
    EXPECT_TRUE(focusNext(top, arrowable)); // wraps past the static window
    EXPECT_EQ(only, IWindow::getFocusWindow());
    // Without a Scene to clean up, the test destroys its window itself and lets the messages run.
    top->destroy();
    gui::loop();
}

} // namespace
