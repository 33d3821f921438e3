// The running containers of the fixture set under Wine, against the
// simulated device's services in-process, each effect confirmed in the
// device's log: the item opens from its toolbar button and writes what the
// form took, and widens for a read-only value that comes after it opened,
// the setup runs its three steps, the action runs and puts the uptime into
// its reply, the query fills its results and opens further windows, a
// query over a generic results map fills rows of each kind as objects of
// the maps inheriting from it and shows its status list, the doit asks and
// runs on Yes only and shows its failure, and the terminal hands its record
// to the opener. Screenshots desc-item.png, desc-setup.png, desc-action.png,
// desc-query.png, desc-query-typed.png and desc-doit.png.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "data/login_info.h"
#include "data/object_action.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "data/object_query.h"
#include "devsim/core/action_service.h"
#include "devsim/core/doit_service.h"
#include "devsim/core/query_service.h"
#include "devsim/core/settings_service.h"
#include "devsim/core/setup_service.h"
#include "values/device_clock.h"
#include "gen/container_action.h"
#include "gen/container_doit.h"
#include "gen/container_factory.h"
#include "gen/container_item.h"
#include "gen/container_query.h"
#include "gen/container_setup.h"
#include "gen/jsparser.h"
#include "gen/slot_factory.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_commands.h"
#include "objwin/object_window.h"
#include "objwin/run_buttons.h"
#include "objwin/table_pane.h"
#include "device_state.h"
#include "parse_helpers.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "data/error_text.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "widgets/window_manager.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// COMMAND is the command code that both doit services are configured with.
unsigned int const COMMAND = 0x10;
// UPTIME is the fixed value the device clock returns while the action test runs, so the stamped
// reply can be compared exactly.
unsigned int const UPTIME = 86400 + 7;

// Handed to setDeviceClock in place of a real uptime source.
unsigned int fixedUptime() {
    return UPTIME;
}

// Collects the texts sent to the error presenter installed in SetUp. SetUp clears it, so each test
// sees only its own boxes.
std::vector<std::string> errorBoxes;
void recordError(string const&, string const& text) {
    errorBoxes.push_back(text.c_str());
}

// Collects the records handed to the terminal opener. The terminal test clears it itself before
// setting the opener.
std::vector<kx::message> terminals;
void recordTerminal(kx::message const& record) {
    terminals.push_back(record);
}

// Serves the window manager with the MDI workspace. The work area is the workspace's client bounds
// moved to the origin, so window placement is relative to the workspace, not the screen.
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

// A page of the setup wizard: it starts a field tab where it stands.
class StepPage : public Slot {
public:
    explicit StepPage(char const* title) { setTitle(title); }
    // Opens a field tab where the page stands among the slots. The slots added after a page
    // therefore land on that page's tab.
    void addView(IObjectPane* pane, void*, bool, Views&) override {
        pane->addFieldTab(string(title()), 0);
    }
};

// The container list of the fixture set's service of that name.
JSNode* serviceContainers(JSNode* root, char const* serviceName) {
    // Matches a service by its "name" child and returns its "c" list. It returns null when no
    // service matches, and also when the first match has no "c".
    for (JSNode* service = root->firstChild(); service; service = service->next) {
        JSNode* name = service->child("name");
        if (name && name->equals(serviceName))
            return service->child("c");
    }
    return nullptr;
}

// The container of the fixture set's "Forms" service with that title.
JSNode* formsContainer(JSNode* root, char const* title) {
    // Only services named "Forms" are searched. A container whose title is not a string is
    // skipped, and the first title match wins.
    for (JSNode* service = root->firstChild(); service; service = service->next) {
        JSNode* name = service->child("name");
        if (!name || !name->equals("Forms"))
            continue;
        JSNode* list = service->child("c");
        for (JSNode* node = list ? list->firstChild() : nullptr; node; node = node->next) {
            JSNode* t = node->child("title");
            if (t && t->type == JSNode::STRING && std::string(t->value.text) == title)
                return node;
        }
    }
    return nullptr;
}

// The window host, workspace and window manager are built once for the whole suite. Each test gets
// a fresh parse of the fixture set, a device link with its services, a login and an error
// presenter.
class DescriptorContainersGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        top = new wgui::Host(Rect(Point(0, 0), Point(640, 440)));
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
        // Windows are closed and the manager stopped before the top window goes. The pump lets the
        // destroy messages run before the last release.
        closeAllWindows();
        stopWindowManager();
        top->destroy();
        wgui::pumpFor(20);
        top->release();
        host->release();
    }

    void SetUp() override {
        text = readFile(std::string(TOLVEX_SOURCE_DIR) +
                        "/tests/fixtures/descriptors/model/services.jg") +
               " ";
        // feed returns a positive value when the text parses, as asserted. The tests read
        // containers from parser.result().
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        link = newAdminLink();
        devsim::SettingsConfig settings;
        settings.path = {30, 1};
        link->device.addService(new devsim::SettingsService(settings));
        devsim::SetupConfig setup;
        link->device.addService(new devsim::SetupService(setup));
        devsim::ActionConfig action;
        link->device.addService(new devsim::ActionService(action));
        devsim::QueryConfig query;
        // The device sends 12 query results over 2 rounds.
        query.results = 12;
        query.rounds = 2;
        link->device.addService(new devsim::QueryService(query));
        devsim::DoitConfig doit;
        // Two doit services with the same command but different paths; the second answers with a
        // failure.
        doit.path = {30, 5};
        doit.command = COMMAND;
        link->device.addService(new devsim::DoitService(doit));
        devsim::DoitConfig failing;
        failing.path = {30, 6};
        failing.command = COMMAND;
        failing.fail = true;
        link->device.addService(new devsim::DoitService(failing));
        // The connection must be current before the looper and the login use it.
        setCurrentConnection(link);
        getLooper()->getProxy();
        {
            linktest::LogCapture quiet;
            getLogin()->login("admin", "pw", nullptr);
            pump();
        }
        ASSERT_TRUE(getLogin()->isLoggedIn());
        // log is filled only from lines deviceLog returns in pump. This call keeps the login's
        // device lines out of it.
        link->deviceLog();
        errorBoxes.clear();
        // Error boxes go to recordError instead of opening a window, so the doit failure can be
        // read as text.
        setErrorBoxPresenter(recordError);
    }
    void TearDown() override {
        closeAllWindows();
        // Frames already destroyed by a test are skipped, since one test destroys its forms
        // itself.
        for (Reference<IWindow>& frame : placed)
            if (frame->isRealized())
                frame->destroy();
        placed.clear();
        wgui::pumpFor(20);
        // The single container is released and then deleted by reset. The family follows the
        // comment's order.
        if (type) {
            type->release();
            type.reset();
        }
        // As a service ends: all released, then freed latest first.
        for (CType* member : family)
            member->release();
        for (auto it = family.rbegin(); it != family.rend(); ++it)
            delete *it;
        family.clear();
        // These undo SetUp in reverse: presenter, login, looper, connection.
        setErrorBoxPresenter(nullptr);
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
    }

    // Runs up to 8 link rounds, stopping early if the link closed, then the GUI queue. It then
    // appends the device lines new since the last call to log.
    void pump() {
        for (int i = 0; i < 8 && !link->closed; ++i)
            link->pump();
        wgui::pumpFor(20);
        std::vector<std::string> lines = link->deviceLog();
        log.insert(log.end(), lines.begin(), lines.end());
    }
    // Pumps until the device logged a line containing the text.
    bool waitFor(char const* part, int rounds = 100) {
        // Checks before pumping, so a line already logged returns at once. A final check after the
        // last round catches a line that arrived during that round.
        for (int i = 0; i < rounds; ++i) {
            if (logged(part))
                return true;
            pump();
        }
        return logged(part);
    }
    // Searches every line collected so far in the test. A line from an earlier step therefore also
    // counts.
    bool logged(char const* part) const {
        return std::any_of(log.begin(), log.end(), [&](std::string const& line) {
            return line.find(part) != std::string::npos;
        });
    }
    // Reads the fixture's container through its kind's reader; realized and
    // started as its service would.
    template <class Kind> Kind* container(CType* (*reader)(JSNode*), char const* title) {
        // A missing fixture container fails the test and returns null, so callers stop at their
        // ASSERT_NE. The static_cast assumes the reader built a Kind.
        JSNode* node = formsContainer(parser.result(), title);
        EXPECT_NE(node, nullptr) << title;
        if (!node)
            return nullptr;
        // The fixture's type owns the container from here, so TearDown releases it. realize comes
        // before init and start.
        type.reset(reader(node));
        EXPECT_TRUE(type->realize()) << title;
        type->init();
        type->start();
        return static_cast<Kind*>(type.get());
    }
    // Places a window's frame in the workspace.
    IWindow* place(IObjectPane* pane, Rect const& bounds) {
        // The pane's frame is added to the workspace, sized and shown. It is held in placed so
        // TearDown can destroy it, and the pump lets layout and any device exchange run.
        IWindow* frame = static_cast<IWindow*>(pane->cast(IWindow::ID));
        workspace->add(frame);
        frame->setBounds(nullptr, bounds, 0);
        frame->setVisible(true);
        placed.push_back(Reference<IWindow>(frame));
        pump();
        return frame;
    }
    void screenshot(char const* name) {
        // Forces a full repaint of the top window and its children, then pumps before saving, so
        // the PNG shows the current state.
        HWND handle = top->getHandle();
        RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        wgui::pumpFor(30);
        EXPECT_TRUE(wgui::saveClientPNG(handle, wgui::screenshotDir() + "/" + name));
    }
    static IToolbar* toolbarOf(IBase* window) {
        return static_cast<IToolbar*>(window->cast(IToolbar::ID));
    }
    static void typeInto(IWindow* edit, char const* text) {
        // Selects the whole text (0 to 0xFFFFFFFF) so the typed text replaces it. The characters
        // go to whatever native window has focus. They are posted, so the pump afterwards delivers
        // them.
        edit->requestFocus();
        wgui::pump();
        static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
        for (char const* c = text; *c; ++c)
            wgui::postChar(GetFocus(), *c);
        wgui::pumpFor(30);
    }

    // Shared by every test in the suite; set in SetUpTestSuite and defined below.
    static wgui::Host* top;
    static IMDIWorkspace* workspace;
    static WorkspaceHost* host;
    std::string text;
    JSParser parser;
    Reference<linktest::DeviceLink> link;
    std::unique_ptr<CType> type;
    // The containers of one service, in its order.
    std::vector<CType*> family;
    std::vector<std::string> log;
    std::vector<Reference<IWindow>> placed;
};

wgui::Host* DescriptorContainersGui::top = nullptr;
IMDIWorkspace* DescriptorContainersGui::workspace = nullptr;
WorkspaceHost* DescriptorContainersGui::host = nullptr;

TEST_F(DescriptorContainersGui, ItemOpensFromItsButtonAndWritesWhatTheFormTook) {
    CItem* item = container<CItem>(itemContainerFromNode, "Interface Settings");
    ASSERT_NE(item, nullptr);
    // The service's window offers the item on its toolbar.
    Reference<IToolbar> bar(createToolbar(false));
    item->addTo(bar);
    // The toolbar's first automatic button opens the item's window. The tracked count rises by one
    // and falls back after closeAllWindows.
    unsigned int before = getWindowManager()->trackedCount();
    bar->click(IToolbar::FirstAutomaticID);
    pump();
    EXPECT_EQ(before + 1, getWindowManager()->trackedCount());
    ASSERT_TRUE(waitFor("settings read"));
    closeAllWindows();
    pump();
    EXPECT_EQ(before, getWindowManager()->trackedCount());

    // The item's object, filled by the read the window triggered.
    IObject* object = item->getObject();
    ASSERT_NE(object, nullptr);
    pump();
    Reference<ObjectWindow> window(item->openObjectWindow(object, false));
    ASSERT_NE(window.get(), nullptr);
    IWindow* frame = place(window, Rect(20, 20, 360, 220));
    std::vector<IWindow*> edits;
    collectEdits(frame, edits);
    ASSERT_EQ(2u, edits.size());
    // The second field takes the value. The device line expects name=ether1 unchanged next to
    // value=9000.
    typeInto(edits[1], "9000");
    screenshot("desc-item.png");
    window->press(BUTTON_APPLY);
    EXPECT_TRUE(waitFor("settings set: name=ether1 value=9000"));
}

// The window under the frame that shows exactly that text, or null.
IWindow* windowShowing(IWindow* window, char const* text) {
    // Depth-first search by exact text: first the window itself, then each child in turn, via
    // getChild with the previous child.
    if (window->getText() == string(text))
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = windowShowing(child, text))
            return found;
    return nullptr;
}

struct WindowSearch {
    char const* text;
    IWindow* found;
};

BOOL CALLBACK searchNativeChild(HWND hwnd, LPARAM context) {
    // Windows that are not IWindows are skipped. Returning FALSE stops EnumChildWindows at the
    // first match, so found is not overwritten.
    WindowSearch* search = reinterpret_cast<WindowSearch*>(context);
    if (IWindow* window = IWindow::findWindow(hwnd))
        search->found = windowShowing(window, search->text);
    return search->found ? FALSE : TRUE;
}

// The same under the native windows below the top window (the workspace
// holds its panes as native children only).
IWindow* nativeWindowShowing(HWND top, char const* text) {
    WindowSearch search = {text, nullptr};
    EnumChildWindows(top, searchNativeChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// An item's window opens before its object's reply: a read-only value that
// comes after must still show whole when the workspace has the room.
TEST_F(DescriptorContainersGui, ItemShowsAReadOnlyValueThatCameAfterItOpened) {
    // The board's name is given to the settings service at path {30,7}, which the item's own
    // descriptor below reads. Both fields are read-only.
    char const* const BOARD = "PBR-2011UiAS-2HnD-IN";
    devsim::SettingsConfig board;
    board.path = {30, 7};
    board.name = BOARD;
    link->device.addService(new devsim::SettingsService(board));
    std::string source = "{type:'item', title:'Board', name:'Board', path:[30,7], "
                         "c:[{type:'string', name:'Board Name', id:'s10', ro:1}, "
                         "{type:'number', name:'MTU', id:'u11', ro:1}]} ";
    JSParser own;
    own.feed(source.data(), static_cast<unsigned>(source.size()));
    type.reset(itemContainerFromNode(own.result()));
    ASSERT_TRUE(type->realize());
    type->init();
    type->start();
    Reference<IToolbar> bar(createToolbar(false));
    static_cast<CItem*>(type.get())->addTo(bar);
    bar->click(IToolbar::FirstAutomaticID);
    ASSERT_TRUE(waitFor("settings read"));
    IWindow* box = nullptr;
    // The value arrives after the window opened, so this pumps up to 20 times until a native child
    // shows the board text.
    for (int i = 0; i < 20 && !box; ++i) {
        pump();
        box = nativeWindowShowing(top->getHandle(), BOARD);
    }
    // Taken before the assertion, so the picture exists even when the box is missing.
    screenshot("desc-item-read-only.png");
    ASSERT_NE(box, nullptr);
    // The box must be at least as wide as its own preferred width; otherwise the text would be cut
    // off.
    EXPECT_GE(box->getBounds().width(), box->computeSize(0, 0).x) << "the value shows whole";
}

TEST_F(DescriptorContainersGui, SetupRunsItsStepsToTheEnd) {
    // The wizard is built in code at path 30,4. Each StepPage precedes the slots read after it,
    // giving three tabs: Identity with Name, Addresses with Value, and Password with none.
    CSetup* setup = csetup("Setup Wizard");
    // Held by the fixture so TearDown releases it, even though it is not read from the fixture
    // set.
    type.reset(setup);
    setup->path(30, 4);
    JSParser lists[2];
    std::string name = "[{type:'string', name:'Name', id:'s10'}] ";
    std::string value = "[{type:'number', name:'Value', id:'u11'}] ";
    lists[0].feed(name.data(), static_cast<unsigned>(name.size()));
    lists[1].feed(value.data(), static_cast<unsigned>(value.size()));
    setup->add(*new StepPage("Identity"));
    readIntoType(lists[0].result(), *setup);
    setup->add(*new StepPage("Addresses"));
    readIntoType(lists[1].result(), *setup);
    setup->add(*new StepPage("Password"));
    ASSERT_TRUE(setup->realize());
    setup->init();
    Reference<IObjectPane> window(setup->openPane());
    ASSERT_NE(window.get(), nullptr);
    IWindow* frame = place(window, Rect(20, 20, 420, 260));
    std::vector<IWindow*> edits;
    collectEdits(frame, edits);
    ASSERT_FALSE(edits.empty());
    // The first edit is the Name field on the Identity page. The device echoes its value in the
    // step 1 line.
    typeInto(edits[0], "edge");
    screenshot("desc-setup.png");
    IToolbar* toolbar = toolbarOf(window);
    ASSERT_NE(toolbar, nullptr);
    toolbar->click(1); // Next
    ASSERT_TRUE(waitFor("setup step 1: edge"));
    // Each further Next waits a moment for the previous page to settle, then for the device to log
    // the next step.
    for (char const* step : {"setup step 2", "setup step 3"}) {
        wgui::pumpFor(30);
        toolbar->click(1);
        ASSERT_TRUE(waitFor(step)) << step;
    }
    wgui::pumpFor(50);
    // The end closes the wizard and says so in a box.
    HWND done = wgui::findOwnWindow("dalmarth_mbox", "Setup Wizard");
    EXPECT_NE(done, nullptr);
    if (IWindow* box = IWindow::findWindow(done))
        box->destroy();
    wgui::pumpFor(30);
    EXPECT_FALSE(IsWindow(done));
}

TEST_F(DescriptorContainersGui, ActionRunsAndStampsTheUptimeIntoItsReply) {
    // The clock is set back to null at the end, so later tests use the default clock.
    setDeviceClock(fixedUptime, nullptr);
    CAction* action = container<CAction>(actionContainerFromNode, "Ping");
    ASSERT_NE(action, nullptr);
    ASSERT_NE(action->uptimeSlot(), nullptr);
    Reference<IObjectPane> window(action->createPane(action->action()));
    place(window, Rect(20, 20, 420, 260));
    toolbarOf(window)->click(START_BUTTON);
    EXPECT_TRUE(waitFor("finished"));
    pump();
    // valueIn points into the reply's record at the uptime slot's offset. The device's reply must
    // carry the stamped UPTIME.
    unsigned char* reply = CType::recordOf(action->action()->getReply());
    EXPECT_EQ(UPTIME, *static_cast<unsigned int*>(action->uptimeSlot()->valueIn(reply)));
    screenshot("desc-action.png");
    setDeviceClock(nullptr, nullptr);
}

TEST_F(DescriptorContainersGui, QueryFillsItsResultsAndOpensFurtherWindows) {
    CQuery* query = container<CQuery>(queryContainerFromNode, "Host Scan");
    ASSERT_NE(query, nullptr);
    IObject* request = query->getObject();
    *static_cast<string*>(query->slot("Needle")->valueIn(CType::recordOf(request))) = "core";
    // The request's "Needle" was written straight into its record before the pane exists, and the
    // device echoes it in "started: core".
    Reference<IObjectPane> window(query->createPane(query->getObjectQuery()));
    place(window, Rect(10, 10, 520, 330));
    toolbarOf(window)->click(START_BUTTON);
    ASSERT_TRUE(waitFor("started: core"));
    // Pumps at most 100 rounds while the query runs.
    for (int i = 0; i < 100 && query->getObjectQuery()->isRunning(); ++i)
        pump();
    ObjectMap* results = query->getObjectQuery()->getResults();
    vector<unsigned int> ids;
    results->getIDs(ids);
    ASSERT_GT(ids.size(), 0u);
    // The results are named by the query's "name" and "nameval".
    IObject* first = results->get(ids[0]);
    ASSERT_NE(first, nullptr);
    // find returning 0 means the name starts with "Host <core". The rest of the name is not
    // checked.
    EXPECT_EQ(0u, std::string(first->getName().c_str()).find("Host <core"));
    ITablePane* table = static_cast<ITablePane*>(window->cast(ITablePane::ID));
    ASSERT_NE(table, nullptr);
    screenshot("desc-query.png");
    // "New Window" twice: two more windows, each over a query of its own.
    unsigned int before = getWindowManager()->trackedCount();
    toolbarOf(window)->click(IToolbar::FirstAutomaticID);
    pump();
    toolbarOf(window)->click(IToolbar::FirstAutomaticID);
    pump();
    EXPECT_EQ(before + 2, getWindowManager()->trackedCount());
}

// The text of the table's column with that title for the row.
std::string cellText(Table* table, char const* title, IObject* row) {
    // Returns the first column whose title matches, formatted for the row. When none matches, it
    // records a failure and returns an empty string, so the loop goes on.
    for (Reference<ColumnEntry> const& entry : table->getColumns())
        if (std::string(entry->title.c_str()) == title)
            return entry->column->toString(row).c_str();
    ADD_FAILURE() << "no column " << title;
    return std::string();
}

TEST_F(DescriptorContainersGui, TypedQueryFillsRowsOfEachKindAndShowsItsStatus) {
    // The device's results take the kinds and fields of the state's objects
    // at the query's path in turn.
    std::string stateText =
        readFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/state.jg") +
        " ";
    JSParser stateParser;
    ASSERT_GT(stateParser.feed(stateText.data(), static_cast<unsigned>(stateText.size())), 0);
    devsim::QueryConfig typed;
    // The device's typed results follow the two state objects at path {30,7}, alternating between
    // them for 6 results over 2 rounds.
    typed.path = {30, 7};
    typed.results = 6;
    typed.rounds = 2;
    typed.records = stateObjects(stateParser.result(), {30, 7});
    ASSERT_EQ(typed.records.size(), 2u);
    link->device.addService(new devsim::QueryService(typed));

    // The "Typed Query" service's containers, as the service makes them.
    JSNode* list = serviceContainers(parser.result(), "TypedQuery");
    ASSERT_NE(list, nullptr);
    for (JSNode* node = list->firstChild(); node; node = node->next)
        family.push_back(createCType(node));
    ASSERT_EQ(family.size(), 3u);
    // Every member realizes before any is initialized, as the service does.
    for (CType* member : family)
        ASSERT_TRUE(member->realize()) << member->getTitle();
    for (CType* member : family)
        member->init();
    // Relies on the service's order: the query first, then the open and closed kinds.
    CQuery* query = static_cast<CQuery*>(family[0]);
    CType* open = family[1];
    CType* closed = family[2];

    IObject* request = query->getObject();
    *static_cast<string*>(query->slot("Needle")->valueIn(CType::recordOf(request))) = "scan";
    Reference<IObjectPane> window(query->createPane(query->getObjectQuery()));
    place(window, Rect(10, 10, 600, 360));
    toolbarOf(window)->click(START_BUTTON);
    ASSERT_TRUE(waitFor("started: scan"));
    for (int i = 0; i < 100 && query->getObjectQuery()->isRunning(); ++i)
        pump();
    // Once the query stops running, this waits for the device's closing line and pumps once more
    // so the last results reach the table.
    ASSERT_TRUE(waitFor("sent 6 results"));
    pump();

    ITablePane* pane = static_cast<ITablePane*>(window->cast(ITablePane::ID));
    ASSERT_NE(pane, nullptr);
    Table* table = asTable(pane->getTable());
    ASSERT_NE(table, nullptr);
    ObjectMap* results = query->getObjectQuery()->getResults();
    vector<unsigned int> ids;
    results->getIDs(ids);
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(table->getRowCount(), 6u);
    // Odd ids are the state's first object (kind 1), even ones its second.
    for (unsigned int id : ids) {
        SCOPED_TRACE(id);
        IObject* row = results->get(id);
        ASSERT_NE(row, nullptr);
        // Odd ids take the first state object, so they must be open rows and use the open kind's
        // container.
        bool isOpen = id % 2 == 1;
        EXPECT_EQ(row->getCType(), isOpen ? open : closed);
        EXPECT_EQ(cellText(table, "Kind", row), isOpen ? "open" : "closed");
        EXPECT_EQ(cellText(table, "Type", row), isOpen ? "Open Ports" : "Closed Ports");
        EXPECT_EQ(cellText(table, "Host Name", row), "scan " + std::to_string(id));
        // The results' naming reaches the kinds.
        EXPECT_EQ(std::string(row->getName().c_str()), "Result <scan " + std::to_string(id) + ">");
    }
    // Each kind's form shows its own field.
    struct Kind {
        IObject* row;
        char const* own;
        char const* other;
        char const* text;
    } const kinds[] = {{results->get(1), "Port", "Reason", "22"},
                       {results->get(2), "Reason", "Port", "filtered"}};
    for (Kind const& kind : kinds) {
        SCOPED_TRACE(kind.own);
        ObjectWindow* form = kind.row->getCType()->openObjectWindow(kind.row, true);
        ASSERT_NE(form, nullptr);
        place(form, Rect(300, 200, 280, 240));
        IView* view = form->findView(kind.row, kind.own);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(form->findView(kind.row, kind.other), nullptr);
        Slot* own = kind.row->getCType()->slot(kind.own);
        IConvertor* conv = own->getConvertor();
        ASSERT_NE(conv, nullptr);
        EXPECT_EQ(std::string(conv->toString(own->valueIn(CType::recordOf(kind.row))).c_str()),
                  kind.text);
        // Destroyed here. TearDown skips frames that are no longer realized, so this one is not
        // destroyed twice.
        static_cast<IWindow*>(form->cast(IWindow::ID))->destroy();
        pump();
    }

    // The status list shows the last result the device sent.
    IObject* status = query->getObjectQuery()->getStatus();
    ASSERT_NE(status, nullptr);
    EXPECT_NE(window->findView(status, "Found"), nullptr);
    EXPECT_NE(window->findView(status, "Last Host"), nullptr);
    unsigned char* record = CType::recordOf(status);
    // Found counts all 6 results, and Last Host holds the last row's host name.
    EXPECT_EQ(*static_cast<unsigned int*>(query->statusType()->slot("Found")->valueIn(record)), 6u);
    EXPECT_EQ(
        std::string(
            static_cast<string*>(query->statusType()->slot("Last Host")->valueIn(record))->c_str()),
        "scan 6");
    screenshot("desc-query-typed.png");
}

TEST_F(DescriptorContainersGui, DoitAsksAndRunsOnYesOnly) {
    CDoit* doit = container<CDoit>(doitContainerFromNode, "Reboot");
    ASSERT_NE(doit, nullptr);
    struct Answer {
        bool yes;
    } const answers[] = {{false}, {true}};
    for (Answer const& answer : answers) {
        // A doit with a question opens no form: createWindow returns null and shows a box titled
        // by the container instead.
        EXPECT_EQ(doit->createWindow(false), nullptr);
        wgui::pumpFor(30);
        HWND box = wgui::findOwnWindow("dalmarth_mbox", "Reboot");
        ASSERT_NE(box, nullptr);
        IWindow* boxWindow = IWindow::findWindow(box);
        ASSERT_NE(boxWindow, nullptr);
        // Enter answers Yes. No is the last visible child, clicked at the centre of its bounds.
        if (answer.yes) {
            wgui::postKey(box, VK_RETURN);
        } else {
            vector<IWindow*> buttons;
            boxWindow->getVisibleChildren(buttons);
            // The question's buttons are Yes, then No.
            ASSERT_GE(buttons.size(), 2u);
            Rect r = buttons.back()->getBounds();
            wgui::postClick(box, Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        }
        wgui::pumpFor(50);
        pump();
        EXPECT_FALSE(IsWindow(box));
        // No runs first, so a "doit: " line from the Yes run cannot satisfy the No check, since
        // logged searches all lines. No waits only 5 rounds, because success is the line never
        // coming.
        EXPECT_EQ(answer.yes, waitFor("doit: ", answer.yes ? 100 : 5));
    }
}

TEST_F(DescriptorContainersGui, DoitFormShowsAFailureAndStaysOpen) {
    CDoit* doit = container<CDoit>(doitContainerFromNode, "Run Script");
    ASSERT_NE(doit, nullptr);
    // Run Script's form opens on its object and has one edit field. Button 0 sends the request to
    // the failing service.
    Reference<IObjectPane> window(doit->openPane(doit->getObject()));
    IWindow* frame = place(window, Rect(20, 20, 400, 200));
    std::vector<IWindow*> edits;
    collectEdits(frame, edits);
    ASSERT_EQ(1u, edits.size());
    typeInto(edits[0], "backup");
    screenshot("desc-doit.png");
    toolbarOf(window)->click(0);
    ASSERT_TRUE(waitFor("doit: backup failed"));
    pump();
    // Exactly one box, holding both the container's own failure text and the device's reason. The
    // form must still be realized afterward.
    ASSERT_EQ(1u, errorBoxes.size());
    EXPECT_NE(errorBoxes[0].find("Script failed"), std::string::npos) << errorBoxes[0];
    EXPECT_NE(errorBoxes[0].find("host unreachable"), std::string::npos) << errorBoxes[0];
    EXPECT_TRUE(frame->isRealized());
}

TEST_F(DescriptorContainersGui, TerminalHandsItsFormToTheOpener) {
    terminals.clear();
    // The opener is reset before the assertions, so a failure cannot leave it set for later tests.
    setTerminalOpener(recordTerminal);
    CDoit* terminal = container<CDoit>(terminalContainerFromNode, "Terminal");
    ASSERT_NE(terminal, nullptr);
    Reference<IObjectPane> window(terminal->openPane(terminal->getObject()));
    IWindow* frame = place(window, Rect(20, 20, 360, 180));
    std::vector<IWindow*> edits;
    collectEdits(frame, edits);
    ASSERT_EQ(1u, edits.size());
    typeInto(edits[0], "23");
    toolbarOf(window)->click(0);
    pump();
    setTerminalOpener(nullptr);
    ASSERT_EQ(1u, terminals.size());
    // The record handed to the opener carries the typed 23 under id 1. No doit line shows the
    // record never reached the device.
    EXPECT_EQ(23u, terminals[0].getU32(kx::u32_id(1), 0));
    EXPECT_FALSE(logged("doit: "));
}

} // namespace
