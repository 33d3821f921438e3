// The comment editor under Wine, in an MDI workspace, over a real object map
// and an in-process table: one editor per object, its title and buttons
// (the screenshot comment-editor.png), "OK" sending the comment in the set
// request and closing only once the device takes it, the shown text
// following the object until the user types, "OK" for an object not yet
// added, and the provider "cmnt" that reopens a saved editor.
#include <windows.h>

#include "data/map_test_util.h"
#include "objwin/comment_editor.h"
#include "objwin/comment_manager.h"
#include "objwin/object_commands.h"
#include "uik/mdi.h"
#include "uik/provider.h"
#include "uik/toolbar.h"
#include "widgets/text_edit.h"
#include "widgets/widget_gui.h"
#include "widgets/window_manager.h"

#include <gtest/gtest.h>

#include <string>

using namespace maptest;

namespace {

unsigned int const TABLE = 9;
// The object map is built over this path, whose second entry is the table number that SetUp's
// TableHandler serves.
unsigned int const PATH[] = {0, TABLE, 0xFFFFFFFFu};

// The object each map entry becomes. The packer fills name and comment from the device's record,
// and value is left alone.
class Note : public IObject {
public:
    IPacker* getPacker() override;
    string getName() override { return name; }
    string name;
    unsigned int value = 0;
    string comment;
};

// Builds one packer on the first call, which every Note shares. It measures field offsets on a
// probe, and the member descriptors are released once both elements are made.
IPacker* Note::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Note probe;
        // Offsets are measured from the IObject subobject, the same pointer makeNote hands out,
        // not from the start of Note.
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
        member name, comment;
        init(name, (unsigned int)(reinterpret_cast<char*>(&probe.name) - base), mbr_type_string());
        init(comment, (unsigned int)(reinterpret_cast<char*>(&probe.comment) - base),
             mbr_type_string());
        packer = createPacker();
        packer->add(10, createStringElement(name, NAME_KEY));
        // The comment travels in kx::STD_DESCR, the field SetUp fills with "front door" and
        // sentComment reads back from set requests.
        packer->add(ROLE_COMMENT, createStringElement(comment, kx::STD_DESCR));
        destroy(name);
        destroy(comment);
    }
    return packer;
}

// The factory given to createObjectMap. It ignores the message, because the packer fills the
// fields.
void* makeNote(kx::message const&) {
    return static_cast<IObject*>(new Note);
}

class WorkspaceHost : public IWindowHost {
public:
    explicit WorkspaceHost(IMDIWorkspace* workspace) : m_workspace(workspace) {}
    // Gives the workspace's client size placed at the origin, whatever the client area's offset in
    // the workspace.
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

// Depth-first search that tests the window itself before its children, in getChild order. It
// returns the first window that answers the cast, or nullptr if none does.
IWindow* findChild(IWindow* window, unsigned int castId) {
    if (window->cast(castId))
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child)) {
        if (IWindow* found = findChild(child, castId))
            return found;
    }
    return nullptr;
}

// Counts calls and keeps the last object, so a test can tell a null answer from no answer at all.
class Catch : public IObjectConsumer {
public:
    void consume(IBase* object) override {
        ++calls;
        got = object;
    }
    int calls = 0;
    IBase* got = nullptr;
};

class CommentEditorGui : public MapTest {
protected:
    // Builds one host, MDI workspace and window manager for the whole suite. The extra hold on top
    // keeps it alive until TearDownTestSuite has destroyed it and pumped its last messages.
    static void SetUpTestSuite() {
        top = new wgui::Host(Rect(Point(0, 0), Point(480, 300)));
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
        closeAllWindows();
        stopWindowManager();
        top->destroy();
        // Pumps before the releases, so the destroyed windows' messages are handled while top and
        // host still exist.
        wgui::pumpFor(20);
        top->release();
        host->release();
    }

    // The device serves one record, "web", with the comment "front door". settle lets the map load
    // it, so the first and only ID found is that record's object.
    void SetUp() override {
        MapTest::SetUp();
        device = new TableHandler(TABLE);
        kx::message web = record("web", 80);
        web.setString(kx::STD_DESCR, "front door");
        device->addObject(web);
        map = createObjectMap(makeNote, PATH, true, 0);
        map->open(false);
        map->addListener(events);
        settle();
        vector<unsigned int> ids;
        map->getIDs(ids);
        object = map->find(ids[0]);
    }
    // Closes and pumps first, so the editors let go of the object before the holds on object, map
    // and device go.
    void TearDown() override {
        closeAllWindows();
        wgui::pumpFor(20);
        map->removeListener(events.get());
        paneHold = nullptr;
        object = nullptr;
        map = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }

    // Opens the editor of the object and finds its parts.
    void open(IObject* target) {
        openCommentFor(target);
        wgui::pumpFor(30);
        // The editor just opened is taken to be the active pane.
        pane = workspace->getActivePane();
        ASSERT_NE(nullptr, pane);
        // Held, so that its state can be asked after the editor is gone.
        paneHold = pane;
        edit = findChild(pane, ITextEdit::ID);
        toolbar = static_cast<IToolbar*>(findChild(pane, IToolbar::ID));
        ASSERT_NE(nullptr, edit);
        ASSERT_NE(nullptr, toolbar);
    }

    // Focus comes first because each character is posted to the focused window. The final pump
    // delivers them all.
    void type(char const* text) {
        edit->requestFocus();
        wgui::pump();
        for (char const* c = text; *c; ++c)
            wgui::postChar(GetFocus(), *c);
        wgui::pump();
    }

    // The comment of the last set request, or "(none)".
    std::string sentComment() {
        // Walks the requests newest first, so the last set request wins and other commands are
        // skipped.
        for (auto r = device->requests.rbegin(); r != device->requests.rend(); ++r) {
            if (r->getU32(kx::SYS_CMD, 0) == kx::CMD_SETOBJ)
                return r->getString(kx::string_id(kx::STD_DESCR)).c_str();
        }
        return "(none)";
    }

    // The object was made by makeNote, so the cast holds.
    Note* note() { return static_cast<Note*>(object.get()); }

    static wgui::Host* top;
    static IMDIWorkspace* workspace;
    static WorkspaceHost* host;
    Reference<TableHandler> device;
    Reference<ObjectMap> map;
    Reference<EventLog> events = new EventLog;
    Reference<IObject> object;
    IWindow* pane = nullptr;
    Reference<IWindow> paneHold;
    IWindow* edit = nullptr;
    IToolbar* toolbar = nullptr;
};

wgui::Host* CommentEditorGui::top;
IMDIWorkspace* CommentEditorGui::workspace;
WorkspaceHost* CommentEditorGui::host;

TEST_F(CommentEditorGui, OneEditorPerObjectSendsTheCommentAndClosesOnTheReply) {
    // Pane counts are compared with this value, since the suite's workspace carries over between
    // tests.
    unsigned int before = workspace->getPaneCount();
    open(object);
    EXPECT_EQ("Comment for web", pane->getText());
    EXPECT_EQ("front door", edit->getText());
    openCommentFor(object);
    wgui::pump();
    EXPECT_EQ(before + 1, workspace->getPaneCount()) << "the second open raises the first";

    // A start of -1 drops the selection, so the typed text does not replace the comment; the
    // expected result shows it lands after "front door".
    SendMessageA(edit->getHandle(), EM_SETSEL, (WPARAM)-1, -1);
    type(", side gate");
    wgui::pumpFor(30);
    EXPECT_TRUE(
        wgui::saveClientPNG(top->getHandle(), wgui::screenshotDir() + "/comment-editor.png"));

    // Button 0 is OK. The set request is answered only inside settle, so the editor must still be
    // open here.
    toolbar->click(0);
    EXPECT_TRUE(pane->isRealized()) << "open until the device confirms";
    settle();
    wgui::pump();
    EXPECT_EQ("front door, side gate", sentComment());
    EXPECT_STREQ("front door, side gate", note()->comment.c_str());
    // Back to the earlier count: the reply closed the editor.
    EXPECT_EQ(before, workspace->getPaneCount());

    open(object);
    EXPECT_EQ(before + 1, workspace->getPaneCount()) << "a closed editor is made anew";
}

TEST_F(CommentEditorGui, OkWithoutChangeStillSendsAndARefusalKeepsTheEditorOpen) {
    open(object);
    toolbar->click(0);
    settle();
    wgui::pump();
    EXPECT_EQ(1u, device->count(kx::CMD_SETOBJ));
    EXPECT_EQ("front door", sentComment());

    // Set before the second open, so this OK's set request is refused while the first one
    // succeeded.
    device->failWrites = true;
    open(object);
    type("!");
    toolbar->click(0);
    settle();
    wgui::pump();
    EXPECT_EQ(2u, device->count(kx::CMD_SETOBJ));
    ASSERT_TRUE(pane->isRealized()) << "a refused set keeps the editor";
    EXPECT_NE(std::string::npos, std::string(edit->getText().c_str()).find('!'));

    // Button 1 is Cancel. It closes the editor, and the count check shows it sends no request.
    toolbar->click(1);
    settle();
    wgui::pump();
    EXPECT_FALSE(pane->isRealized());
    EXPECT_EQ(2u, device->count(kx::CMD_SETOBJ)) << "Cancel sends nothing";
}

TEST_F(CommentEditorGui, ShownTextFollowsTheObjectUntilTheUserTypes) {
    open(object);
    note()->comment = "changed elsewhere";
    // Tells the map's listeners about the change. The untouched editor reloads its text from the
    // object.
    map->changed(object);
    wgui::pump();
    EXPECT_EQ("changed elsewhere", edit->getText());

    type("x");
    note()->comment = "changed again";
    map->changed(object);
    wgui::pump();
    EXPECT_NE("changed again", edit->getText()) << "the user's text stays";
    toolbar->click(1);
    wgui::pump();
}

TEST_F(CommentEditorGui, OkForAnObjectNotYetAddedKeepsTheTextAndSendsNothing) {
    // Made with NO_OBJECT_ID, so the device does not have it. OK writes the text into the object
    // and closes without sending a set request.
    Reference<IObject> fresh(map->createObject(record("new", 1), NO_OBJECT_ID));
    ASSERT_NE(nullptr, fresh.get());
    open(fresh);
    type("draft");
    toolbar->click(0);
    settle();
    wgui::pump();
    EXPECT_FALSE(pane->isRealized());
    EXPECT_EQ(0u, device->count(kx::CMD_SETOBJ));
    EXPECT_STREQ("draft", static_cast<Note*>(fresh.get())->comment.c_str());
}

TEST_F(CommentEditorGui, ProviderCmntAnswersTheEditorOfTheObjectOrNull) {
    // Registers the "cmnt" provider. The answer reaches the consumer only after settle.
    initCommentManager();
    Reference<Catch> consumer(new Catch);
    lookupObject("cmnt", object->getType(), object->getID(), consumer);
    settle();
    ASSERT_EQ(1, consumer->calls);
    ASSERT_NE(nullptr, consumer->got);
    // The provider's answer is a window producer for the object's type and ID, which openWindow
    // turns into the editor.
    IWindowProducer* producer = static_cast<IWindowProducer*>(consumer->got);
    EXPECT_EQ("cmnt", producer->getType());
    EXPECT_TRUE(producer->getSubtype() == object->getType());
    EXPECT_EQ(object->getID(), producer->getTypeId());
    EXPECT_TRUE(openWindow(producer, nullptr));
    wgui::pump();
    EXPECT_EQ("Comment for web", workspace->getActivePane()->getText());

    Reference<Catch> missing(new Catch);
    // ID 999 is not on the device. The consumer is still called once, with null.
    lookupObject("cmnt", object->getType(), 999, missing);
    settle();
    EXPECT_EQ(1, missing->calls);
    EXPECT_EQ(nullptr, missing->got) << "an object gone from the device gives no editor";
}

} // namespace
