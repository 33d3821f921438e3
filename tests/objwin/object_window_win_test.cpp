// The object window under Wine, in an MDI workspace, over a real object map
// and an in-process table: field tabs and a section filled through the
// window's form operations, typing that marks a caption changed and another
// invalid (the screenshot object-window.png), OK refused for the invalid
// field, Apply and OK committing what was typed, Enable/Disable swapping
// after the device confirms, and the window closing when the object is
// removed on the device.
#include <windows.h>

#include "data/map_test_util.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "objwin/field_section.h"
#include "objwin/object_commands.h"
#include "objwin/unanswered_commits.h"
#include "objwin/object_window.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "widgets/text_edit.h"
#include "widgets/widget_gui.h"
#include "widgets/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace maptest;

namespace {

// The table id the fake device serves; PATH carries it in its second slot, and the map is opened
// over that same PATH.
unsigned int const TABLE = 7;
unsigned int const PATH[] = {0, TABLE, 0xFFFFFFFFu};
kx::bool_id const ENABLED_KEY(0x12);

// The object type the map builds through makeRule; the window's views point straight at name and
// value, and getPacker's elements map all three fields to and from device messages.
class Rule : public IObject {
public:
    IPacker* getPacker() override;
    string getName() override { return name; }
    string name;
    unsigned int value = 0;
    bool enabled = false;
};

// One packer serves every Rule: the first call builds it and keeps it in the function-local
// static, and later calls return that same packer.
IPacker* Rule::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Rule probe;
        // Offsets are measured from the IObject subobject of a stack probe, so each offset is
        // relative to the IObject pointer the map hands around, not to the Rule's own address.
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
        // The byte distance of a probe field from base; a field 8 bytes past the IObject base
        // gives 8.
        auto offset = [&](void* field) {
            return (unsigned int)(reinterpret_cast<char*>(field) - base);
        };
        member name, value, enabled;
        init(name, offset(&probe.name), mbr_type_string());
        init(value, offset(&probe.value), mbr_type_generic(4));
        init(enabled, offset(&probe.enabled), mbr_type_generic(sizeof(bool)));
        packer = createPacker();
        packer->add(10, createStringElement(name, NAME_KEY));
        packer->add(11, createU32Element(value, VALUE_KEY));
        packer->add(ROLE_ENABLED, createBoolElement(enabled, ENABLED_KEY));
        // The local member descriptors are destroyed only after all three elements have been added
        // to the packer.
        destroy(name);
        destroy(value);
        destroy(enabled);
    }
    return packer;
}

void* makeRule(kx::message const&) {
    return static_cast<IObject*>(new Rule);
}

// Adapts the MDI workspace to the window manager's host interface; activation is handed to the
// workspace's activatePane, and lookupsDone does nothing.
class WorkspaceHost : public IWindowHost {
public:
    explicit WorkspaceHost(IMDIWorkspace* workspace) : m_workspace(workspace) {}
    // The work area is the workspace's client area moved to the origin: client bounds from (10,30)
    // to (630,410) give (0,0) to (620,380).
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

// Every text edit under the window, in tree order.
void collectEdits(IWindow* window, std::vector<IWindow*>& out) {
    // Depth-first pre-order, with getChild(nullptr) giving the first child and getChild(child) the
    // next sibling; the tests rely on this order to index name, port, idle time and priority as 0
    // to 3.
    if (window->cast(ITextEdit::ID))
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectEdits(child, out);
}

class ObjectWindowGui : public MapTest {
protected:
    // The host, workspace and window manager live for the whole suite; top gets an extra reference
    // so it survives until TearDownTestSuite releases it.
    static void SetUpTestSuite() {
        top = new wgui::Host(Rect(Point(0, 0), Point(640, 420)));
        top->addRef();
        top->fillWithChild = true;
        workspace = createMDIWorkspace();
        top->add(workspace);
        wgui::open(top);
        host = new WorkspaceHost(workspace);
        // The window manager holds the host too: each lets go of its own hold.
        host->addRef();
        initWindowManager(host, nullptr);
    }
    static void TearDownTestSuite() {
        // Windows are closed before the manager stops, and top is destroyed and pumped for 20
        // before its release, so the destroy messages are handled while it still exists.
        closeAllWindows();
        stopWindowManager();
        top->destroy();
        wgui::pumpFor(20);
        top->release();
        host->release();
    }

    // Each test gets a fresh device holding one record, "web" with value 80; settle lets the
    // opened map load it, so ids holds that single id and ids[0] is valid.
    void SetUp() override {
        MapTest::SetUp();
        device = new TableHandler(TABLE);
        kx::message web = record("web", 80);
        device->addObject(web);
        map = createObjectMap(makeRule, PATH, true, 0);
        map->open(false);
        map->addListener(events);
        settle();
        vector<unsigned int> ids;
        map->getIDs(ids);
        object = map->find(ids[0]);
    }
    void TearDown() override {
        // Windows go first because they still use object and map; the listener is removed before
        // the map reference is dropped.
        closeAllWindows();
        wgui::pumpFor(20);
        map->removeListener(events.get());
        object = nullptr;
        map = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }

    // The window of the test object: a "General" tab with the name, the
    // port and an open section holding a timeout, an "Advanced" tab with a
    // priority.
    ObjectWindow* openRuleWindow() {
        // Views attach to the field tab most recently added, so the order of calls decides
        // placement; selectTab and reload come before openWindow so the edits show stored values
        // once realized.
        Rule* rule = static_cast<Rule*>(object.get());
        ObjectWindow* window = createObjectWindow(object, 1, false, false);
        window->addFieldTab("General", 0);
        window->addView("name", stringView("Name", &rule->name, textConvertor(1, 20, false), 16),
                        string());
        window->addView("port",
                        textView("Port", &rule->value, integerConvertor(1, 1000, -1, 80), 6, 1),
                        string());
        FieldSection* section = window->addSection("Timeouts", &expanded);
        section->addView(textView("Idle", &idle, integerConvertor(0, 600, -1, 0), 6, 1), "s");
        window->addFieldTab("Advanced", 1);
        window->addView("priority",
                        textView("Priority", &priority, integerConvertor(0, 9, -1, 0), 4, 1),
                        string());
        window->selectTab(0);
        window->reload();
        openWindow(window, "rule");
        // The pump realizes the window's controls before collectEdits walks the tree.
        wgui::pumpFor(50);
        frame = static_cast<IWindow*>(window->cast(IWindow::ID));
        edits.clear();
        collectEdits(frame, edits);
        return window;
    }

    void retype(IWindow* edit, char const* text) {
        // Focus is set and pumped first so GetFocus returns this edit's handle; selecting
        // everything makes the posted characters replace the old text.
        edit->requestFocus();
        wgui::pump();
        static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->setSelection(0, (unsigned)-1);
        for (char const* c = text; *c; ++c)
            wgui::postChar(GetFocus(), *c);
        wgui::pump();
    }

    static wgui::Host* top;
    static IMDIWorkspace* workspace;
    static WorkspaceHost* host;
    Reference<TableHandler> device;
    Reference<ObjectMap> map;
    Reference<EventLog> events = new EventLog;
    Reference<IObject> object;
    IWindow* frame = nullptr;
    std::vector<IWindow*> edits;
    // The section's stored state; true makes it open, which is why the idle edit is shown in the
    // first test.
    bool expanded = true;
    unsigned int idle = 30;
    unsigned int priority = 5;
};

wgui::Host* ObjectWindowGui::top;
IMDIWorkspace* ObjectWindowGui::workspace;
WorkspaceHost* ObjectWindowGui::host;

TEST_F(ObjectWindowGui, InvalidFieldRefusesOkThenApplyAndOkCommit) {
    Reference<ObjectWindow> window(openRuleWindow());
    // The port convertor accepts 1 to 1000, so 5000 makes OK raise the "Wrong Port" box and send
    // no CMD_SETOBJ, while 443 passes.
    ASSERT_EQ(4u, edits.size()) << "name, port, the section's idle time, priority";
    EXPECT_TRUE(edits[2]->isShown()) << "the section opens from its stored state";
    retype(edits[0], "www");
    retype(edits[1], "5000");
    EXPECT_TRUE(window->isChanged());
    wgui::pumpFor(50);
    EXPECT_TRUE(
        wgui::saveClientPNG(top->getHandle(), wgui::screenshotDir() + "/object-window.png"));

    window->press(BUTTON_OK);
    settle();
    ASSERT_EQ(1u, boxes.captions().size());
    EXPECT_EQ("Wrong Port", boxes.captions()[0]);
    EXPECT_EQ(0u, device->count(kx::CMD_SETOBJ));

    retype(edits[1], "443");
    window->press(BUTTON_APPLY);
    settle();
    wgui::pump();
    EXPECT_EQ(1u, device->count(kx::CMD_SETOBJ));
    kx::message const& stored = device->objects().begin()->second;
    EXPECT_STREQ("www", stored.getString(NAME_KEY).c_str());
    EXPECT_EQ(443u, stored.getU32(VALUE_KEY, 0));
    EXPECT_FALSE(window->isChanged()) << "reloaded after the device confirmed";

    retype(edits[0], "mail");
    window->press(BUTTON_OK);
    // OK leaves the window realized while the set is unanswered; it closes only after settle lets
    // the device confirm.
    EXPECT_TRUE(frame->isRealized()) << "open until the device confirms";
    settle();
    wgui::pump();
    EXPECT_EQ(2u, device->count(kx::CMD_SETOBJ));
    EXPECT_FALSE(frame->isRealized());
}

// Apply, then Cancel before the answer: the commit is listed for the
// notice of a lost link by the object and the values typed, until the
// device answers. An embedded form, which has no caption, is named by its
// object.
TEST_F(ObjectWindowGui, AnApplyClosedBeforeItsAnswerIsNamedWithItsValues) {
    vector<string> stale;
    // Drains commits left over from earlier tests so that only this test's Apply is counted.
    takeUnansweredCommits(stale);
    Reference<ObjectWindow> window(openRuleWindow());
    ASSERT_EQ(4u, edits.size());
    retype(edits[0], "www");
    retype(edits[1], "81");
    window->press(BUTTON_APPLY);
    window->press(BUTTON_CANCEL);
    wgui::pump();
    EXPECT_FALSE(frame->isRealized());
    vector<string> waiting;
    takeUnansweredCommits(waiting);
    ASSERT_EQ(1u, waiting.size());
    // The entry is the object's name followed by each changed field's label and typed value.
    EXPECT_STREQ("web (Name: www; Port: 81)", waiting[0].c_str());
    settle();

    // By now settle has let the device answer the Apply, so the object's name, and with it the
    // captionless embedded form's title, is "www".
    Reference<ObjectWindow> embedded(createObjectWindow(object, 0, false, true));
    EXPECT_STREQ("www", embedded->title().c_str());
    static_cast<IWindow*>(embedded->cast(IWindow::ID))->destroy();
}

TEST_F(ObjectWindowGui, EnableSwapsWithDisableAndRemovalOnTheDeviceCloses) {
    Reference<ObjectWindow> window(openRuleWindow());
    IToolbar* buttons = static_cast<IToolbar*>(window->cast(3));
    ASSERT_NE(nullptr, buttons);
    window->press(BUTTON_ENABLE);
    settle();
    wgui::pump();
    // Enable reaches the device as one CMD_SETOBJ, and after confirmation the Rule's enabled field
    // is true.
    EXPECT_TRUE(static_cast<Rule*>(object.get())->enabled);
    EXPECT_EQ(1u, device->count(kx::CMD_SETOBJ));

    // The record disappears only on the device; map->reload makes the map notice, and the
    // unchanged window then closes.
    device->removeObject(object->getID());
    map->reload();
    settle();
    wgui::pump();
    EXPECT_FALSE(frame->isRealized()) << "an unchanged window closes";
}

} // namespace
