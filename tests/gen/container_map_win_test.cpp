// The fixture set's table containers under Wine, over the simulated device's
// table (in process, over the secure session): the generic map and its two
// inheriting maps opened as table windows in an MDI workspace over one
// shared model, a typed add, an edit, a remove and a move confirmed on the
// device, and the log-style map with its freeze button; a service of two
// tables whose first tab's selection command follows that tab's rows, on
// its toolbar and in its row menu. Screenshot desc-map.png: icons, row
// colours, the tree of the family's generic map.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "devsim/core/table_service.h"
#include "values/convertor.h"
#include "gen/container_map.h"
#include "gen/jsparser.h"
#include "gen/service.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_producer.h"
#include "objwin/table_pane.h"
#include "objwin/table_pane_rules.h"
#include "parse_helpers.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widgets/table.h"
#include "widgets/window_manager.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

unsigned int const OBJECTS = 12;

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

// The first window under the window (itself included) answering the id.
IWindow* findDescendant(IWindow* window, unsigned int id) {
    if (window->cast(id))
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = findDescendant(child, id))
            return found;
    return nullptr;
}

// Every window under the window (itself included) answering the id.
void findAll(IWindow* window, unsigned int id, std::vector<IWindow*>& out) {
    if (window->cast(id))
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        findAll(child, id, out);
}

Table* tableIn(IWindow* frame) {
    IWindow* found = frame ? findDescendant(frame, Table::ID) : nullptr;
    return found ? static_cast<Table*>(found->cast(Table::ID)) : nullptr;
}

// The entry of that text in the shown popup menu: -1 when there is none, 1
// when it is greyed, 0 when it can be chosen. The menu is closed after.
char const* g_entryText = "";
int g_entryGreyed = -1;
void CALLBACK readEntryThenClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_entryGreyed = -1;
    HWND popup = wgui::findOwnWindow("#32768", nullptr);
    HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)) : nullptr;
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (std::string(text) == g_entryText)
            g_entryGreyed =
                (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
    }
    if (popup)
        PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
}

// The toolbar button of that text under the window, or null.
ToolbarButton* buttonUnder(IWindow* window, char const* text) {
    std::vector<IWindow*> bars;
    findAll(window, IToolbar::ID, bars);
    for (IWindow* bar : bars)
        for (IWindow* child = bar->getChild(nullptr); child; child = bar->getChild(child)) {
            ToolbarButton* button = static_cast<ToolbarButton*>(child);
            if (child->cast(IDefaultButton::ID) &&
                std::string(button->buttonText().c_str()) == text)
                return button;
        }
    return nullptr;
}

class MapWindows : public ::testing::Test {
protected:
    void SetUp() override {
        top = new wgui::Host(Rect(Point(0, 0), Point(900, 600)));
        top->fillWithChild = true;
        workspace = createMDIWorkspace();
        top->add(workspace);
        wgui::open(top);
        host = new WorkspaceHost(workspace);
        // The window manager holds the host too: each lets go of its own hold.
        host->addRef();
        initWindowManager(host, nullptr);

        link = newAdminLink();
        devsim::TableConfig config;
        config.objects = OBJECTS;
        config.ordered = true;
        config.remarkedPercent = 50;
        service = new devsim::TableService(config);
        link->device.addService(service);
        logInAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());

        text = readFile(std::string(TOLVEX_SOURCE_DIR) +
                        "/tests/fixtures/descriptors/model/services.jg") +
               " ";
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        JSNode* tables = nullptr;
        for (JSNode* s = parser.result()->firstChild(); s; s = s->next)
            if (JSNode* name = s->child("name"))
                if (name->is("Tables"))
                    tables = s;
        ASSERT_NE(tables, nullptr);
        for (JSNode* node = tables->child("c")->firstChild(); node; node = node->next)
            maps.push_back(static_cast<CMap*>(mapContainerFromNode(node)));
        ASSERT_EQ(maps.size(), 5u);
        for (CMap* map : maps)
            ASSERT_TRUE(map->realize()) << map->getTitle();
        for (CMap* map : maps)
            map->init();
        for (CMap* map : maps)
            map->start();
    }
    void TearDown() override {
        closeAllWindows();
        wgui::pumpFor(20);
        if (!maps.empty() && maps[0]->getModel())
            maps[0]->getModel()->close();
        for (CMap* map : maps)
            map->release();
        for (auto it = maps.rbegin(); it != maps.rend(); ++it)
            delete *it;
        maps.clear();
        stopWindowManager();
        top->destroy();
        wgui::pumpFor(20);
        top = nullptr;
        host->release();
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
    }
    void pump() { pumpLink(link); }
    template <class Done> void waitFor(Done done) {
        wgui::pump([&] {
            pump();
            return done();
        });
    }
    // The map's window, placed in the workspace at the bounds.
    IWindow* open(CMap* map, Rect const& bounds) {
        IBase* made = map->createWindow(false);
        IWindow* frame = made ? static_cast<IWindow*>(made->cast(IWindow::ID)) : nullptr;
        if (!frame)
            return nullptr;
        openWindow(frame, "table");
        wgui::pumpFor(30);
        pump();
        frame->setBounds(nullptr, bounds, 0);
        wgui::pumpFor(30);
        return frame;
    }
    void setText(CMap* map, IObject* object, char const* slotName, char const* value) {
        Slot* slot = map->slot(slotName);
        ASSERT_NE(slot, nullptr);
        slot->getConvertor()->fromString(slot->valueIn(CType::recordOf(object)), string(value));
    }
    void shot(char const* name) {
        HWND handle = top->getHandle();
        RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        wgui::pumpFor(30);
        EXPECT_TRUE(wgui::saveClientPNG(handle, wgui::screenshotDir() + "/" + name));
    }

    Reference<wgui::Host> top;
    IMDIWorkspace* workspace = nullptr;
    WorkspaceHost* host = nullptr;
    Reference<linktest::DeviceLink> link;
    devsim::TableService* service = nullptr; // owned by the device session
    std::string text;
    JSParser parser;
    std::vector<CMap*> maps;
};

TEST_F(MapWindows, FamilyViewsShareOneModelAndEditsReachTheDevice) {
    CMap* entries = maps[0];
    CMap* drops = maps[1];
    CMap* marks = maps[2];
    IWindow* dropped = open(drops, Rect(Point(470, 300), Point(890, 440)));
    IWindow* marked = open(marks, Rect(Point(470, 446), Point(890, 596)));
    IWindow* all = open(entries, Rect(Point(4, 4), Point(460, 596)));
    ASSERT_TRUE(all && dropped && marked);
    Table* allRows = tableIn(all);
    Table* dropRows = tableIn(dropped);
    Table* markRows = tableIn(marked);
    ASSERT_TRUE(allRows && dropRows && markRows);
    ObjectMap* model = entries->getModel();
    waitFor([&] { return allRows->getRowCount() == OBJECTS; });
    EXPECT_EQ(allRows->getRowCount(), OBJECTS);
    // The device's values are the kinds: 1 a drop entry, 2 a mark entry,
    // any other a plain entry of the generic map's own type.
    EXPECT_EQ(dropRows->getRowCount(), 1u);
    EXPECT_EQ(markRows->getRowCount(), 1u);
    EXPECT_EQ(model->find(1)->getCType(), drops);
    EXPECT_EQ(model->find(2)->getCType(), marks);
    EXPECT_EQ(model->find(7)->getCType(), entries);
    EXPECT_EQ(drops->getModel(), model);

    // A typed add: the Add menu's third choice makes a mark entry.
    vector<pair<string, unsigned int>> choices;
    model->getFactory()->getSubtypes(choices);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(std::string(choices[2].first.c_str()), "Mark Entries");
    Reference<IObject> added(model->getFactory()->createSubtype(choices[2].second));
    ASSERT_TRUE(added);
    added->setOwner(model);
    setText(marks, added, "Name", "marked-added");
    model->commitObject(added, nullptr);
    waitFor([&] { return service->size() == OBJECTS + 1; });
    unsigned int newId = 0;
    for (unsigned int id : service->order())
        if (service->nameOf(id) == "marked-added")
            newId = id;
    ASSERT_NE(newId, 0u);
    EXPECT_EQ(service->valueOf(newId), 2u);
    waitFor([&] { return markRows->getRowCount() == 2u; });
    EXPECT_EQ(markRows->getRowCount(), 2u);
    EXPECT_EQ(allRows->getRowCount(), OBJECTS + 1);

    // An edit, a remove and a move of the ordered table.
    IObject* third = model->find(3);
    ASSERT_NE(third, nullptr);
    setText(entries, third, "Name", "renamed");
    model->commitObject(third, nullptr);
    waitFor([&] { return service->nameOf(3) == "renamed"; });
    EXPECT_EQ(service->nameOf(3), "renamed");
    model->remove(model->find(4), nullptr);
    waitFor([&] { return !service->has(4); });
    EXPECT_FALSE(service->has(4));
    model->move(model->find(6), 3, nullptr);
    waitFor([&] {
        std::vector<unsigned int> order = service->order();
        return order.size() > 3 && order[2] == 6;
    });
    std::vector<unsigned int> order = service->order();
    ASSERT_GT(order.size(), 3u);
    EXPECT_EQ(order[1], 2u);
    EXPECT_EQ(order[2], 6u);
    EXPECT_EQ(order[3], 3u);
    shot("desc-map.png");
}

TEST_F(MapWindows, TheLogMapHasItsFreezeButtonAndAMapWindowOpensItsObjects) {
    IWindow* log = open(maps[3], Rect(Point(4, 4), Point(520, 380)));
    ASSERT_NE(log, nullptr);
    Table* rows = tableIn(log);
    ASSERT_NE(rows, nullptr);
    waitFor([&] { return rows->getRowCount() == OBJECTS; });
    // The pane's toolbar is the one with the freeze button: it takes the
    // checked state, and its click freezes the table.
    std::vector<IWindow*> bars;
    findAll(log, 3, bars);
    IToolbar* toolbar = nullptr;
    for (IWindow* bar : bars) {
        IToolbar* candidate = static_cast<IToolbar*>(bar->cast(3));
        candidate->setChecked(PANE_FREEZE, true);
        if (candidate->isChecked(PANE_FREEZE))
            toolbar = candidate;
    }
    ASSERT_NE(toolbar, nullptr);
    toolbar->click(PANE_FREEZE);
    service->rename(5, "while-frozen");
    pump();
    EXPECT_EQ(rows->getRowCount(), OBJECTS);
    // A mark entry's object window: the generic map's form with the mark's
    // own field.
    ObjectMap* model = maps[0]->getModel();
    waitFor([&] { return model->find(2) != nullptr; });
    IObject* mark = model->find(2);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(std::string(mark->getName().c_str()), "Entry <" + service->nameOf(2) + ">");
    EXPECT_TRUE(openObjectWindow(mark));
}

// A service of two tables opens one window with a tab for each. The first
// tab's command, limited to one row, follows that tab's own rows (not the
// tab added last): enabled with one row selected, on the toolbar and in the
// row menu, and greyed in both with two.
TEST_F(MapWindows, AnEarlierTabsSelectionCommandFollowsItsOwnRows) {
    devsim::TableConfig limits;
    limits.path = {24, 2};
    limits.objects = 2;
    link->device.addService(new devsim::TableService(limits));
    std::string snippet = "{name:'counters', title:'Counters', c:["
                          " {type:'map', title:'Counter', path:[24,1], c:["
                          "  {type:'string', name:'Name', id:'s16'},"
                          "  {type:'number', name:'Value', id:'u17'},"
                          "  {type:'doit', name:'Reset Value', cmd:0x77, max:1}]},"
                          " {type:'map', title:'Limit', path:[24,2], c:["
                          "  {type:'string', name:'Name', id:'s16'}]}]} ";
    JSParser reader;
    ASSERT_GT(reader.feed(snippet.data(), static_cast<unsigned>(snippet.size())), 0);
    DescriptorService* counters = CService(reader.result()).service();
    ASSERT_EQ(counters->containerCount(), 2u);
    for (unsigned int i = 0; i < 2; ++i)
        ASSERT_TRUE(counters->containerAt(i)->realize());
    counters->init();
    counters->start();
    IBase* made = counters->produce();
    IWindow* frame = made ? static_cast<IWindow*>(made->cast(IWindow::ID)) : nullptr;
    ASSERT_NE(frame, nullptr);
    openWindow(frame, "table");
    frame->setBounds(nullptr, Rect(Point(4, 4), Point(600, 500)), 0);
    wgui::pumpFor(30);
    std::vector<IWindow*> found;
    findAll(frame, Table::ID, found);
    ASSERT_EQ(found.size(), 2u);
    Table* rows = static_cast<Table*>(found[0]->cast(Table::ID));
    waitFor([&] { return rows->getRowCount() == OBJECTS; });
    ASSERT_EQ(rows->getRowCount(), OBJECTS);
    ToolbarButton* button = buttonUnder(frame, "Reset Value");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()); // nothing selected

    HWND table = rows->getHandle();
    auto rowPoint = [&](unsigned int row) {
        return Point(90, rows->getHeaderHeight() + 1 + rows->getRowTop(row) -
                             rows->getScrollPosition() + (int)rows->getRowHeightAt(row) -
                             rows->getRowHeight() / 2);
    };
    auto click = [&](unsigned int row, unsigned int keys) {
        wgui::postMouse(table, WM_LBUTTONDOWN, rowPoint(row), MK_LBUTTON | keys);
        wgui::postMouse(table, WM_LBUTTONUP, rowPoint(row), keys);
        wgui::pumpFor(30);
    };
    auto menuEntry = [&](unsigned int row) {
        g_entryText = "Reset Value";
        g_entryGreyed = -1;
        SetTimer(nullptr, 0, 200, readEntryThenClose);
        wgui::postMouse(table, WM_RBUTTONUP, rowPoint(row));
        wgui::pumpFor(600);
        return g_entryGreyed;
    };
    click(0, 0);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(menuEntry(0), 0);
    static_cast<IToolbar*>(button->getParent()->cast(IToolbar::ID))->click(button->getId());
    waitFor([&] { return service->requestsOf(0x77) == 1u; });
    EXPECT_EQ(service->requestsOf(0x77), 1u);

    click(1, MK_SHIFT); // two rows: more than the limit
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(menuEntry(1), 1);
    closeAllWindows();
    wgui::pumpFor(20);
    counters->reset();
    counters->disable();
}

} // namespace
