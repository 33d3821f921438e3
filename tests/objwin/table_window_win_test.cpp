// The table window under Wine, in an MDI workspace with the window manager,
// over live maps of the simulated device's tables (in process, over the
// secure session): a single-pane window and its record (table-window.png),
// a narrow read-only table opening wide enough for its toolbar and comment
// lines (table-window-narrow.png), a tabbed window whose tabs keep records
// of their own across a reopen with fewer tabs (table-window-tabs.png),
// double clicks on a row and on its comment line, the context menu and drag
// reordering by posted input.
#include <windows.h>

#include "widgets/widget_gui.h"
#include "views/view_form_win.h"

#include "base/keys.h"
#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/map_enum.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "devsim/core/table_service.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "log_capture.h"
#include "objwin/object_producer.h"
#include "objwin/table_pane_rules.h"
#include "objwin/table_window.h"
#include "objwin/table_window_records.h"
#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/enumeration.h"
#include "uik/flag.h"
#include "views/address_views.h"
#include "uik/mdi.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/tabs.h"
#include "uik/toolbar.h"
#include "widgets/column_kinds.h"
#include "widgets/inline_comments.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "widgets/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};
unsigned int const PATH_B[] = {24, 3, 0xFFFFFFFFu};
unsigned int const PATH_C[] = {24, 4, 0xFFFFFFFFu};

std::vector<Reference<IObject>> g_produced;

// A row of the device's tables; its form is a plain MDI pane that records
// that it was made.
class Row : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return name; }
    string getName() override { return name; }
    void getFlags(vector<IFlag*>& flags) override {
        static Reference<IFlag> flag(createFlag('X', "disabled", Color(128, 128, 128), 1));
        if (!enabled)
            flags.push_back(flag);
    }
    Color getColor() override { return enabled ? Color(0, 0, 0) : Color(128, 128, 128); }
    IWindow* createWindow() override {
        g_produced.push_back(this);
        IMDIPane* pane = createMDIPane(name, nullptr, 4, 4);
        pane->setText(name);
        return pane;
    }
    bool canRemove() override { return removable; }
    string name;
    unsigned int value = 0;
    unsigned char enabled = 1;
    string comment;
    bool removable = true;
};

template <class T> member memberOf(T Row::*field, member_type* type) {
    Row probe;
    char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
    member m;
    init(m, (unsigned int)(reinterpret_cast<char*>(&(probe.*field)) - base), type);
    return m;
}

IPacker* Row::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        member name = memberOf(&Row::name, mbr_type_string());
        member value = memberOf(&Row::value, mbr_type_generic(4));
        member enabled = memberOf(&Row::enabled, mbr_type_generic(1));
        member comment = memberOf(&Row::comment, mbr_type_string());
        packer = createPacker();
        packer->add(10, createStringElement(name, devsim::TABLE_NAME_KEY));
        packer->add(11, createU32Element(value, devsim::TABLE_VALUE_KEY));
        packer->add(TAG_ENABLED, createBoolInvElement(enabled, devsim::TABLE_DISABLED_KEY));
        packer->add(TAG_COMMENT, createStringElement(comment, kx::string_id(kx::STD_DESCR)));
        for (member* m : {&name, &value, &enabled, &comment})
            destroy(*m);
    }
    return packer;
}

void* makeRow(kx::message const&) {
    return static_cast<IObject*>(new Row);
}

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

std::vector<int> g_menuKeys;
HWND g_menuOwner = nullptr;
void CALLBACK pressMenuKeys(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (int vk : g_menuKeys)
        wgui::postKey(g_menuOwner, vk);
}

// A greyed entry chosen leaves its menu open: Escape closes it. (An Escape
// sent with the other keys could cancel the menu before it chooses.)
void CALLBACK closeOpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (wgui::findOwnWindow("#32768", nullptr))
        wgui::postKey(g_menuOwner, VK_ESCAPE);
}

// Whether the shown popup menu's entry of that text is greyed: -1 when no
// menu or no such entry is shown.
int g_removeGreyed = -1;
void CALLBACK readRemoveThenPressKeys(HWND owner, UINT message, UINT_PTR id, DWORD time) {
    g_removeGreyed = -1;
    HWND popup = wgui::findOwnWindow("#32768", nullptr);
    HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)) : nullptr;
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (std::string(text) == "Remove\tDEL")
            g_removeGreyed =
                (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
    }
    pressMenuKeys(owner, message, id, time);
    SetTimer(nullptr, 0, 300, closeOpenMenu);
}

// The first window under the window (itself included) answering the id.
IWindow* findDescendant(IWindow* window, unsigned int id) {
    if (window->cast(id))
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = findDescendant(child, id))
            return found;
    return nullptr;
}

ITabbedPane* tabsOf(ITableWindow* window) {
    IWindow* found =
        findDescendant(static_cast<IWindow*>(window->cast(IWindow::ID)), ITabbedPane::ID);
    return found ? static_cast<ITabbedPane*>(found->cast(ITabbedPane::ID)) : nullptr;
}

class TableWindowGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        top = new wgui::Host(Rect(Point(0, 0), Point(760, 520)));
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
        wgui::pumpFor(20);
        top->release();
        host->release();
    }

    void SetUp() override {
        releaseLooper();
        releaseLogin();
        g_produced.clear();
    }
    void TearDown() override {
        closeAllWindows();
        wgui::pumpFor(20);
        g_produced.clear();
        for (Reference<ObjectMap>& map : maps)
            map->close();
        maps.clear();
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
    }

    // A logged-in device with these tables (the first is `service`).
    void connect(std::vector<devsim::TableConfig> const& tables) {
        devsim::DeviceConfig device;
        device.user = "admin";
        device.password = "pw";
        device.identity.policy = 0xFFFFFFFFu;
        link = new linktest::DeviceLink(device);
        for (devsim::TableConfig const& config : tables) {
            devsim::TableService* table = new devsim::TableService(config);
            link->device.addService(table);
            services.push_back(table);
        }
        service = services[0];
        setCurrentConnection(link);
        getLooper()->getProxy();
        {
            linktest::LogCapture quiet;
            getLogin()->login("admin", "pw", nullptr);
            pump();
        }
        ASSERT_TRUE(getLogin()->isLoggedIn());
    }
    ObjectMap* openMap(unsigned int const* path, bool ordered = false) {
        ObjectMap* map = ordered ? createOrderedObjectMap(makeRow, path, true, true, 0)
                                 : createObjectMap(makeRow, path, true, 0);
        maps.push_back(map);
        map->open(true);
        pump();
        return map;
    }
    void pump() {
        for (int i = 0; i < 8 && !link->closed; ++i)
            link->pump();
        wgui::pumpFor(20);
    }
    void addColumns(ITablePane* pane) {
        member name = memberOf(&Row::name, mbr_type_string());
        member value = memberOf(&Row::value, mbr_type_generic(4));
        pane->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name",
                        120, string(), true, nullptr);
        pane->addColumn(createTextColumn(value, numberConvertor(0, 0xFFFFFFFFu), false), "Value",
                        80, string(), true, nullptr);
        destroy(name);
        destroy(value);
    }
    // A window placed in the workspace by the window manager.
    ITableWindow* openTableWindow(string const& title, bool tabbed) {
        Reference<ITableWindow> window(createTableWindow(title, tabbed));
        return window.get();
    }
    // Placed by the window manager, then given room for its rows.
    void show(ITableWindow* window) {
        openWindow(window, "table");
        IWindow* frame = static_cast<IWindow*>(window->cast(IWindow::ID));
        frame->setBounds(nullptr, Rect(Point(10, 6), Point(680, 460)), 0);
        wgui::pumpFor(30);
        pump();
        table = asTable(window->getTable());
    }
    HWND hwnd() { return table->getHandle(); }
    // A point on the row's last line (its field line).
    Point rowPoint(unsigned int row) {
        int y = table->getHeaderHeight() + 1 + table->getRowTop(row) - table->getScrollPosition() +
                (int)table->getRowHeightAt(row) - table->getRowHeight() / 2;
        return Point(90, y);
    }
    // A point on the row's first line (its own comment line, when it has one).
    Point firstLinePoint(unsigned int row) {
        int y = table->getHeaderHeight() + 1 + table->getRowTop(row) - table->getScrollPosition() +
                table->getRowHeight() / 2;
        return Point(90, y);
    }
    void click(Point const& p, unsigned int keys = 0) {
        wgui::postMouse(hwnd(), WM_LBUTTONDOWN, p, MK_LBUTTON | keys);
        wgui::postMouse(hwnd(), WM_LBUTTONUP, p, keys);
        wgui::pumpFor(20);
    }
    void doubleClick(Point const& p) {
        wgui::postMouse(hwnd(), WM_LBUTTONDOWN, p, MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_LBUTTONUP, p, 0);
        wgui::postMouse(hwnd(), WM_LBUTTONDBLCLK, p, MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_LBUTTONUP, p, 0);
        wgui::pumpFor(30);
    }
    void shot(char const* name) {
        HWND handle = top->getHandle();
        RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        wgui::pumpFor(30);
        EXPECT_TRUE(wgui::saveClientPNG(handle, wgui::screenshotDir() + "/" + name));
    }
    template <class Done> void waitFor(Done done) {
        wgui::pump([&] {
            pump();
            return done();
        });
    }

    static wgui::Host* top;
    static IMDIWorkspace* workspace;
    static WorkspaceHost* host;

    Reference<linktest::DeviceLink> link;
    std::vector<devsim::TableService*> services; // owned by the device session
    devsim::TableService* service = nullptr;
    std::vector<Reference<ObjectMap>> maps;
    Table* table = nullptr;
};

wgui::Host* TableWindowGui::top = nullptr;
IMDIWorkspace* TableWindowGui::workspace = nullptr;
WorkspaceHost* TableWindowGui::host = nullptr;

devsim::TableConfig tableAt(unsigned int sub, unsigned int objects, unsigned int remarked = 0) {
    devsim::TableConfig config;
    config.path = {24, sub};
    config.objects = objects;
    config.remarkedPercent = remarked;
    return config;
}

TEST_F(TableWindowGui, SinglePaneWindowForwardsToItsPaneAndItsRecordIsThePanes) {
    connect({tableAt(1, 30, 20)});
    ObjectMap* map = openMap(PATH);
    ITableWindow* window = openTableWindow("Rules", false);
    ITablePane* pane = window->getPane();
    ASSERT_NE(nullptr, pane);
    EXPECT_EQ(window, asTableWindow(window));
    EXPECT_EQ(pane->cast(3), window->cast(3)) << "the pane's toolbar";
    EXPECT_NE(nullptr, window->cast(IWindow::ID));
    addColumns(window);
    window->setContainer(map);
    show(window);
    EXPECT_EQ(static_cast<IGenericMap*>(map), window->getContainer());
    EXPECT_EQ(pane->getTable(), window->getTable());
    EXPECT_EQ(30u, table->getRowCount());

    // The filter bar, the disabled rows' flags and the comment lines.
    IToolbar* toolbar = static_cast<IToolbar*>(window->cast(3));
    toolbar->setChecked(PANE_FILTER, true);
    toolbar->click(PANE_FILTER);
    click(rowPoint(2));
    EXPECT_TRUE(table->isFilterBarVisible());
    shot("table-window.png");

    Reference<IMessage> record(createMessage());
    window->save(record, 0);
    EXPECT_NE(nullptr, record->get("mode")) << "the table's own keys";
    EXPECT_EQ(nullptr, record->get("panes"));
    EXPECT_EQ(nullptr, record->get("active"));
    // The window manager hears the same record through the registration.
    IPersistent* persistent = getPersistent(static_cast<IWindow*>(window->cast(IWindow::ID)));
    ASSERT_NE(nullptr, persistent);
    Reference<IMessage> again(createMessage());
    persistent->store(again, 0);
    EXPECT_EQ(*record->get("mode"), *again->get("mode"));
}

// A read-only table of one narrow column, as the window manager opens it:
// its toolbar row and the rows' comment lines need more room than the
// column, and the window opens with that room.
TEST_F(TableWindowGui, ANarrowTableOpensWideEnoughForItsToolbarAndCommentLines) {
    connect({tableAt(1, 30, 40)});
    ObjectMap* map = openMap(PATH);
    map->setReadOnly(true);
    ITableWindow* window = openTableWindow("Ports", false);
    member value = memberOf(&Row::value, mbr_type_generic(4));
    window->addColumn(createTextColumn(value, numberConvertor(0, 0xFFFFFFFFu), false), "Port", 40,
                      string(), true, nullptr);
    destroy(value);
    window->setContainer(map);
    openWindow(window, "table");
    wgui::pumpFor(30);
    pump();
    IWindow* bar = static_cast<IToolbar*>(window->cast(3));
    EXPECT_GE(bar->getBounds().width(), bar->computeSize(0, 0).x) << "the toolbar whole";
    // A comment line of some 36 characters reads whole: the line starts
    // 1.2 em in, ends 0.1 em and a pixel before the vertical scroll bar.
    Reference<IDC> dc(createScreenDC());
    dc->selectFont(getDefaultGUIFont());
    int line = dc->getTextSize(";;; uplink to the core switch in rack 4").x;
    IWindow* rows = window->getTable();
    int room = rows->getBounds().width() - 20 - emsToPixels(1.3f) - 1;
    EXPECT_GE(room, line) << "a comment line reads whole";
    shot("table-window-narrow.png");
}

TEST_F(TableWindowGui, TabbedWindowKeepsARecordPerTabAcrossAReopenWithFewerTabs) {
    connect({tableAt(1, 30), tableAt(3, 5), tableAt(4, 7)});
    ObjectMap* maps3[] = {openMap(PATH), openMap(PATH_B), openMap(PATH_C)};
    char const* titles[] = {"Rules", "Lists", "Layers"};
    ITableWindow* window = openTableWindow("Firewall", true);
    EXPECT_EQ(nullptr, window->getPane());
    EXPECT_EQ(nullptr, window->getTable()) << "no pane before the first tab";
    std::vector<ITablePane*> panes;
    for (int i = 0; i < 3; ++i) {
        window->addTab(titles[i]);
        panes.push_back(window->getPane());
        addColumns(window);
        window->setContainer(maps3[i]);
    }
    EXPECT_EQ(maps3[2], window->getContainer()) << "the last tab's pane is current";
    show(window);
    ITabbedPane* tabs = tabsOf(window);
    ASSERT_NE(nullptr, tabs);
    ASSERT_EQ(3, tabs->getTabCount());
    // Tab 2 shows its filter bar; tab 1 is selected.
    asTable(panes[1]->getTable())->setFilterBarVisible(true);
    tabs->select(1);
    wgui::pumpFor(30);
    shot("table-window-tabs.png");

    // Records made by something else first, so no pane record gets id i.
    unsigned int unrelated = 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        getSettings(0xFFFFFFFFu, &unrelated, 0);
    Reference<IMessage> record(createMessage());
    window->save(record, 0);
    vector<unsigned int> ids;
    ASSERT_TRUE(readPaneRecordIds(record, ids));
    ASSERT_EQ(3u, ids.size());
    for (unsigned int id : ids) {
        EXPECT_NE(NO_PANE_RECORD, id);
        EXPECT_NE(nullptr, getSettings(id, nullptr, 0x4000));
    }
    EXPECT_NE(ids[0], ids[1]);
    unsigned int active = 9;
    ASSERT_TRUE(readActiveTab(record, &active));
    EXPECT_EQ(1u, active);
    // A second save reuses the records.
    window->save(record, 0);
    vector<unsigned int> same;
    readPaneRecordIds(record, same);
    EXPECT_EQ(ids[2], same[2]);
    closeAllWindows();
    wgui::pumpFor(20);

    // Reopened with two tabs: each pane loads its own record, the second
    // tab comes back selected, and a save keeps the first two ids.
    ITableWindow* second = openTableWindow("Firewall", true);
    std::vector<ITablePane*> secondPanes;
    for (int i = 0; i < 2; ++i) {
        second->addTab(titles[i]);
        secondPanes.push_back(second->getPane());
        addColumns(second);
        second->setContainer(maps3[i]);
    }
    show(second);
    second->load(record);
    wgui::pumpFor(20);
    ITabbedPane* secondTabs = tabsOf(second);
    EXPECT_EQ(1, secondTabs->getSelected());
    EXPECT_FALSE(asTable(secondPanes[0]->getTable())->isFilterBarVisible());
    EXPECT_TRUE(asTable(secondPanes[1]->getTable())->isFilterBarVisible());
    Reference<IMessage> cut(createMessage());
    cut->set("panes", *record->get("panes"));
    second->save(cut, 0);
    vector<unsigned int> kept;
    readPaneRecordIds(cut, kept);
    ASSERT_EQ(2u, kept.size());
    EXPECT_EQ(ids[0], kept[0]);
    EXPECT_EQ(ids[1], kept[1]);

    // An "active" of another length, and a "panes" naming a missing record
    // in a trailing partial group, change nothing and read nothing more.
    Reference<IMessage> odd(createMessage());
    odd->set("active", string("\x00\x00", 2));
    string bytes = *record->get("panes");
    odd->set("panes", string("\xFE\xFF\xFF\x7F", 4) + bytes.substr(4, 4) + "\x01");
    secondTabs->select(0);
    asTable(secondPanes[1]->getTable())->setFilterBarVisible(false);
    second->load(odd);
    EXPECT_EQ(0, secondTabs->getSelected());
    EXPECT_FALSE(asTable(secondPanes[0]->getTable())->isFilterBarVisible());
    EXPECT_TRUE(asTable(secondPanes[1]->getTable())->isFilterBarVisible());
}

TEST_F(TableWindowGui, DoubleClicksOpenTheFormOnceAndTheCommentEditorOnTheCommentLine) {
    ASSERT_FALSE(inlineComments()) << "comments on lines of their own";
    // Every row carries a comment.
    connect({tableAt(1, 12, 100)});
    ObjectMap* map = openMap(PATH);
    ITableWindow* window = openTableWindow("Rules", false);
    addColumns(window);
    window->setContainer(map);
    show(window);
    ASSERT_EQ(12u, table->getRowCount());
    IObject* row = map->find(table->getRowKey(1));
    ASSERT_NE(nullptr, row);
    unsigned int tracked = getWindowManager()->trackedCount();

    doubleClick(rowPoint(1));
    ASSERT_EQ(1u, g_produced.size());
    EXPECT_EQ(row, g_produced[0].get());
    EXPECT_EQ(tracked + 1, getWindowManager()->trackedCount());
    // The same row again raises its open form.
    doubleClick(rowPoint(1));
    EXPECT_EQ(1u, g_produced.size());
    EXPECT_EQ(tracked + 1, getWindowManager()->trackedCount());

    // On the comment line: the row's comment editor, once.
    doubleClick(firstLinePoint(1));
    EXPECT_EQ(1u, g_produced.size());
    EXPECT_EQ(tracked + 2, getWindowManager()->trackedCount());
    IWindow* editor = workspace->getActivePane();
    ASSERT_NE(nullptr, editor);
    IWindow* edit = findDescendant(editor, ITextEdit::ID);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(static_cast<Row*>(row)->comment, edit->getText());
    doubleClick(firstLinePoint(1));
    EXPECT_EQ(tracked + 2, getWindowManager()->trackedCount());

    // Insert makes a new object of the map and opens its form.
    table->requestFocus();
    wgui::postKey(hwnd(), VK_INSERT);
    wgui::pumpFor(30);
    ASSERT_EQ(2u, g_produced.size());
    EXPECT_EQ(NO_OBJECT_ID, g_produced[1]->getID());
    EXPECT_EQ(static_cast<IObjectOwner*>(map), g_produced[1]->getOwner());
}

TEST_F(TableWindowGui, ContextMenuRemovesTheRowsAndAddsByPostedKeys) {
    connect({tableAt(1, 10)});
    ObjectMap* map = openMap(PATH);
    ITableWindow* window = openTableWindow("Rules", false);
    addColumns(window);
    window->setContainer(map);
    show(window);
    ASSERT_EQ(10u, table->getRowCount());
    unsigned int first = table->getRowKey(3);
    unsigned int second = table->getRowKey(4);
    click(rowPoint(3));
    click(rowPoint(4), MK_SHIFT);
    // The pane's entries follow the table's own five and a separator:
    // Select All, Add, Remove, Enable, Disable, Comment. Up from the top
    // wraps to Comment; the fourth up is Remove.
    g_menuKeys = {VK_UP, VK_UP, VK_UP, VK_UP, VK_RETURN};
    g_menuOwner = hwnd();
    SetTimer(nullptr, 0, 200, pressMenuKeys);
    wgui::postMouse(hwnd(), WM_RBUTTONUP, rowPoint(4));
    wgui::pumpFor(600);
    waitFor([&] { return service->size() == 8; });
    EXPECT_FALSE(service->has(first));
    EXPECT_FALSE(service->has(second));
    waitFor([&] { return table->getRowCount() == 8; });
    EXPECT_EQ(8u, table->getRowCount());

    // Five up is "Add\tINS": a new object's form.
    g_menuKeys = {VK_UP, VK_UP, VK_UP, VK_UP, VK_UP, VK_RETURN};
    SetTimer(nullptr, 0, 200, pressMenuKeys);
    wgui::postMouse(hwnd(), WM_RBUTTONUP, rowPoint(2));
    wgui::pumpFor(600);
    ASSERT_EQ(1u, g_produced.size());
    EXPECT_EQ(NO_OBJECT_ID, g_produced[0]->getID());
}

// A protected row among the selected ones: the row menu's Remove is greyed
// over it, and chosen over a removable row it removes only the rows that
// may be removed.
TEST_F(TableWindowGui, RemoveSkipsProtectedRowsAndTheRowMenuFollowsThePointer) {
    connect({tableAt(1, 10)});
    ObjectMap* map = openMap(PATH);
    ITableWindow* window = openTableWindow("Rules", false);
    addColumns(window);
    window->setContainer(map);
    show(window);
    ASSERT_EQ(10u, table->getRowCount());
    unsigned int kept = table->getRowKey(3);
    unsigned int gone = table->getRowKey(4);
    static_cast<Row*>(map->find(kept))->removable = false;
    click(rowPoint(3));
    click(rowPoint(4), MK_SHIFT);
    g_menuOwner = hwnd();
    auto removeByMenuOver = [&](unsigned int row) {
        // The fourth entry up is Remove.
        g_menuKeys = {VK_UP, VK_UP, VK_UP, VK_UP, VK_RETURN};
        SetTimer(nullptr, 0, 200, readRemoveThenPressKeys);
        wgui::postMouse(hwnd(), WM_RBUTTONUP, rowPoint(row));
        wgui::pumpFor(600);
        pump();
    };

    removeByMenuOver(3);
    EXPECT_EQ(1, g_removeGreyed);
    EXPECT_EQ(10u, service->size());
    EXPECT_TRUE(g_produced.empty());

    removeByMenuOver(4);
    EXPECT_EQ(0, g_removeGreyed);
    waitFor([&] { return service->size() == 9; });
    EXPECT_TRUE(service->has(kept));
    EXPECT_FALSE(service->has(gone));
    waitFor([&] { return table->getRowCount() == 9; });
    EXPECT_EQ(9u, table->getRowCount());
}

// With what the program installs at its start, a click on a hyperlink field
// opens the window of the row it names; its names are the map's enumeration,
// as a descriptor's link field gets them.
TEST_F(TableWindowGui, HyperlinkClickOpensTheWindowOfTheRowItNames) {
    connect({tableAt(1, 4)});
    ObjectMap* map = openMap(PATH);
    unsigned int id = service->order().at(2);
    IObject* named = map->find(id);
    ASSERT_NE(nullptr, named);
    LinkOpener before = setLinkOpener(nullptr);
    installObjectWindows();
    {
        vform::Form form(Rect(Point(100, 560), Point(420, 640)));
        vform::Row& row = form.add(hyperlinkView("Interface", &id, createMapEnum(map)));
        form.open();
        IWindow* link = row.widget;
        Rect b = link->getBounds();
        POINT p = {b.width() / 2, b.height() / 2};
        if (link->isLightweight()) {
            p.x += b.left;
            p.y += b.top;
        }
        MapWindowPoints(link->getHandle(), form.hwnd(), &p, 1);
        wgui::postClick(form.hwnd(), Point(p.x, p.y));
        wgui::pumpFor(60);
    }
    setLinkOpener(before);
    setProducerOfAnswer(nullptr);
    ASSERT_EQ(1u, g_produced.size());
    EXPECT_EQ(named, g_produced[0].get());
}

TEST_F(TableWindowGui, DraggedRowsMoveOnTheDeviceAndARunDroppedOnItselfSendsNothing) {
    devsim::TableConfig config = tableAt(1, 8);
    config.ordered = true;
    connect({config});
    ObjectMap* map = openMap(PATH, true);
    ITableWindow* window = openTableWindow("Rules", false);
    addColumns(window);
    window->setContainer(map);
    show(window);
    ASSERT_EQ(8u, table->getRowCount());
    std::vector<unsigned int> before = service->order();
    unsigned int moves = service->requestsOf(kx::CMD_MOVEOBJ);

    auto drag = [&](unsigned int fromRow, unsigned int toRow) {
        Point from = rowPoint(fromRow);
        int top =
            table->getHeaderHeight() + 1 + table->getRowTop(toRow) - table->getScrollPosition();
        Point to(from.x, top - 4);
        wgui::postMouse(hwnd(), WM_LBUTTONDOWN, from, MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point(from.x, from.y + 10), MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_MOUSEMOVE, to, MK_LBUTTON);
        wgui::postMouse(hwnd(), WM_LBUTTONUP, to, 0);
        wgui::pumpFor(30);
        pump();
    };
    // Rows 1 and 2 dropped onto row 2 (within the run): nothing is sent.
    click(rowPoint(1));
    click(rowPoint(2), MK_SHIFT);
    drag(2, 2);
    EXPECT_EQ(moves, service->requestsOf(kx::CMD_MOVEOBJ));
    EXPECT_EQ(before, service->order());

    // Rows 1 and 2 dropped before row 6: they land there in their order.
    click(rowPoint(1));
    click(rowPoint(2), MK_SHIFT);
    drag(2, 6);
    waitFor([&] { return service->order() != before; });
    std::vector<unsigned int> expected = {before[0], before[3], before[4], before[5],
                                          before[1], before[2], before[6], before[7]};
    EXPECT_EQ(expected, service->order());
    waitFor([&] { return table->getRowKey(4) == before[1]; });
    EXPECT_EQ(before[1], table->getRowKey(4));
    EXPECT_EQ(before[2], table->getRowKey(5));
}

} // namespace
