// The status, status-bar, toggle and graph slots of the fixture set's
// Monitor service in a live object window under Wine, over a simulated
// device in-process: the form's object is read through a holder that
// re-reads it every second and the status object is polled, both from a
// device whose values change with every read. Checks what the device was
// asked and what the form shows, that the toggle's mode comes back from
// the window's settings, and writes desc-toolbar-status.png and
// desc-graphs.png.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "devsim/core/service_util.h"
#include "values/device_clock.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/jsparser.h"
#include "gen/slot_factory.h"
#include "gen/slot_status.h"
#include "gen/slot_toggle.h"
#include "gen/views.h"
#include "log_capture.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "widgets/table.h"
#include "device_state.h"
#include "parse_helpers.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/toolbar.h"
#include "widgets/graph_model.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

unsigned int const LINK_PATH[] = {0x60, 1, 0xFFFFFFFFu};
kx::u32_id const RX(1);
kx::u32_id const LOAD(1);

// The state fixture's objects at a path, served with GET and POLL (the
// first object, its u1 raised by 100 at every read), GETALL (all of them)
// and policies; counts the commands it gets.
class StateObjects : public devsim::IDeviceService {
public:
    StateObjects(std::vector<unsigned int> const& path, std::vector<kx::message> const& objects)
        : m_path(path), m_objects(objects) {}
    bool handle(devsim::DeviceSession&, kx::message const& request, kx::message& reply) override {
        if (!devsim::addressedTo(request, m_path))
            return false;
        unsigned int command = request.getU32(kx::SYS_CMD, 0);
        ++commands[command];
        switch (command) {
        case kx::CMD_GETPOLICIES:
            reply.merge(devsim::policiesReply({{kx::CMD_GET, true},
                                               {kx::CMD_POLL, true},
                                               {kx::CMD_GETALL, true},
                                               {kx::CMD_SET, false}}));
            break;
        case kx::CMD_GET:
        case kx::CMD_POLL: {
            kx::message object = m_objects[0];
            lastU1 = object.getU32(RX, 0) + 100 * ++m_reads;
            object.setU32(RX, lastU1);
            reply.merge(object);
            break;
        }
        case kx::CMD_GETALL: {
            vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
            for (kx::message const& object : m_objects) {
                vector<unsigned char> bytes;
                object.flatten(bytes);
                records.push_back(bytes);
            }
            break;
        }
        case kx::CMD_SUBSCRIBE:
        case kx::CMD_UNSUBSCRIBE:
            break;
        default:
            reply.merge(devsim::errorReply(kx::ERROR_NOTIMP));
            break;
        }
        return true;
    }
    std::map<unsigned int, int> commands;
    unsigned int lastU1 = 0;

private:
    std::vector<unsigned int> m_path;
    std::vector<kx::message> m_objects;
    unsigned int m_reads = 0;
};

// The device's uptime follows the wall clock, so that the holder's reads
// one second apart land on distinct graph times.
unsigned int tickUptime() {
    return 1000 + GetTickCount() / 1000;
}

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        setText = readFile(std::string(TOLVEX_SOURCE_DIR) +
                           "/tests/fixtures/descriptors/model/services.jg") +
                  " ";
        stateText = readFile(std::string(TOLVEX_SOURCE_DIR) +
                             "/tests/fixtures/descriptors/model/state.jg") +
                    " ";
        ASSERT_GT(setParser.feed(setText.data(), static_cast<unsigned>(setText.size())), 0);
        ASSERT_GT(stateParser.feed(stateText.data(), static_cast<unsigned>(stateText.size())), 0);
        JSNode* node = findContainer(setParser.result(), "Link");
        ASSERT_NE(node, nullptr);
        type = ctype();
        type->addSlotsFromNode(node, type->setupFromNode(node));
        setDeviceClock(tickUptime, nullptr);

        link = newAdminLink();
        linkObjects = new StateObjects({0x60, 1}, stateObjects(stateParser.result(), {0x60, 1}));
        health = new StateObjects({0x60, 2}, stateObjects(stateParser.result(), {0x60, 2}));
        link->device.addService(linkObjects);
        link->device.addService(health);
        logInAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
        // Realized once connected, as after a login: the status map talks
        // to this device.
        ASSERT_TRUE(type->realize());
    }
    void TearDown() override {
        if (host)
            host->destroy();
        wgui::pumpFor(10);
        host = nullptr;
        if (holder)
            holder->close();
        holder = nullptr;
        object = nullptr;
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        setDeviceClock(nullptr, nullptr);
        if (type) {
            type->release();
            delete type;
        }
    }
    void pump() { pumpLink(link); }
    // Pumps the device and the window for about ms milliseconds.
    void run(unsigned int ms) {
        DWORD end = GetTickCount() + ms;
        while (GetTickCount() < end)
            pump();
    }
    // The Link object read through its own holder, in an object window.
    ObjectWindow* openLink() {
        object = type->create();
        object->setID(1);
        holder = createObjectHolder(object, LINK_PATH, false);
        holder->setGetCommand(kx::CMD_GET, true);
        holder->setRefresh(1000, 0);
        holder->open();
        pump();
        ObjectWindow* window = type->openObjectWindow(object, true);
        if (!window)
            return nullptr;
        host = openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                          Rect(Point(40, 40), Point(600, 700)));
        pump();
        return window;
    }
    void picture(char const* file) {
        HWND top = host->getHandle();
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/" + file)) << file;
    }

    std::string setText, stateText;
    JSParser setParser, stateParser;
    CType* type = nullptr;
    Reference<linktest::DeviceLink> link;
    StateObjects* linkObjects = nullptr; // owned by the device session
    StateObjects* health = nullptr;
    Reference<IObject> object;
    Reference<IObjectHolder> holder;
    Reference<wgui::Host> host;
};

TEST_F(MonitorTest, StatusIsPolledAndTheGraphFollowsTheChangingObject) {
    Reference<ObjectWindow> window(openLink());
    ASSERT_NE(window.get(), nullptr);
    run(2600);

    // The status object is polled at its own path with CMD_POLL and the
    // form shows the last value the device gave.
    EXPECT_GE(health->commands[kx::CMD_POLL], 2);
    SStatus* status = static_cast<SStatus*>(type->slot("Health"));
    ASSERT_NE(status, nullptr);
    void* statusRecord = status->remap(CType::recordOf(object));
    Slot* load = status->lookupSlot("Load");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(*static_cast<unsigned int*>(load->valueIn(statusRecord)), health->lastU1);
    IObject* statusObject = reinterpret_cast<IObject*>(statusRecord);
    EXPECT_NE(window->findView(statusObject, "Load"), nullptr);

    // Every read of the object added a sample of its changing Rx.
    EXPECT_GE(linkObjects->commands[kx::CMD_GET], 3);
    IView* traffic = window->findView(object, "Traffic");
    ASSERT_NE(traffic, nullptr);
    IGraphModel* model = static_cast<IGraphModel*>(traffic->value());
    ASSERT_NE(model, nullptr);
    Rect range = model->getRange();
    ASSERT_GE(range.right - range.left, 2);
    unsigned long long last = model->getValue(0, range.right - 1);
    EXPECT_EQ(last, linkObjects->lastU1);
    EXPECT_NE(model->getValue(0, range.left), last);
    picture("desc-graphs.png");
}

CType* g_linkType = nullptr;

void* makeLink(kx::message const&) {
    return g_linkType->create();
}

TEST_F(MonitorTest, TableJoinsTheStatusObjectsById) {
    // The device has Link objects 1 and 2 and Health objects 1 and 9: row 1
    // shows its status, row 2 empty status cells.
    g_linkType = type;
    Reference<ObjectMap> map(createObjectMap(makeLink, LINK_PATH, false, 0));
    map->setGetAllCommand(kx::CMD_GETALL, true);
    map->open(true);
    Reference<ITablePane> pane(createTablePane(false, false));
    // The container first: binding one replaces the table's joined sources.
    pane->setContainer(map);
    type->addColumns(pane);
    host = openInHost(static_cast<IWindow*>(pane->cast(IWindow::ID)),
                      Rect(Point(40, 40), Point(640, 260)));
    // The status map is polled at its refresh interval (1 s).
    run(1500);
    EXPECT_GE(health->commands[kx::CMD_GETALL], 1);
    Table* table = static_cast<Table*>(pane->cast(Table::ID));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getRowCount(), 2u);
    // Row 1 joins the status object 1; row 2 finds none (the device has 9).
    ObjectMap* statusMap = static_cast<SStatus*>(type->slot("Health"))->startedMap();
    ASSERT_NE(statusMap, nullptr);
    IObject* first = statusMap->find(1);
    ASSERT_NE(first, nullptr);
    Slot* load = type->slot("Health")->lookupSlot("Load");
    EXPECT_EQ(*static_cast<unsigned int*>(load->valueIn(CType::recordOf(first))), 35u);
    EXPECT_EQ(statusMap->find(2), nullptr);
    picture("desc-status-columns.png");
    host->destroy();
    wgui::pumpFor(10);
    host = nullptr;
    pane = nullptr;
    map->close();
}

// The ids a map holds, each checked against the object it finds: a map
// whose object lost its id lists 0xffffffff or finds another.
std::vector<unsigned int> heldIds(ObjectMap* map) {
    vector<unsigned int> ids;
    map->getIDs(ids);
    for (unsigned int id : ids) {
        IObject* object = map->find(id);
        EXPECT_TRUE(object && object->getID() == id && object->getOwner() == map) << id;
    }
    return std::vector<unsigned int>(ids.begin(), ids.end());
}

// The form of a table row polls a status object of its own: the status
// table, which reloads on its timer meanwhile, keeps each of its objects
// once under its id however often the form opens and closes.
TEST_F(MonitorTest, ARowsFormPollsItsOwnStatusAndTheTableKeepsItsObjects) {
    g_linkType = type;
    Reference<ObjectMap> map(createObjectMap(makeLink, LINK_PATH, false, 0));
    map->setGetAllCommand(kx::CMD_GETALL, true);
    map->open(true);
    Reference<ITablePane> pane(createTablePane(false, false));
    pane->setContainer(map);
    type->addColumns(pane);
    host = openInHost(static_cast<IWindow*>(pane->cast(IWindow::ID)),
                      Rect(Point(40, 40), Point(640, 260)));
    run(1200);
    ObjectMap* statusMap = static_cast<SStatus*>(type->slot("Health"))->startedMap();
    ASSERT_NE(statusMap, nullptr);
    ASSERT_EQ(heldIds(statusMap), (std::vector<unsigned int>{1, 9}));
    IObject* row = map->find(1);
    ASSERT_NE(row, nullptr);
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        int polls = health->commands[kx::CMD_POLL];
        int loads = health->commands[kx::CMD_GETALL];
        Reference<ObjectWindow> window(type->openObjectWindow(row, true));
        ASSERT_NE(window.get(), nullptr);
        Reference<wgui::Host> form(openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                                              Rect(Point(60, 280), Point(620, 900))));
        run(1500);
        EXPECT_GT(health->commands[kx::CMD_POLL], polls) << "the form polls its status";
        EXPECT_GT(health->commands[kx::CMD_GETALL], loads) << "the table reloaded meanwhile";
        EXPECT_EQ(heldIds(statusMap), (std::vector<unsigned int>{1, 9}));
        IView* load = window->findView(statusMap->find(1), "Load");
        EXPECT_EQ(load, nullptr) << "the form shows an object of its own";
        form->destroy();
        wgui::pumpFor(10);
        window = nullptr;
    }
    run(1200);
    EXPECT_EQ(heldIds(statusMap), (std::vector<unsigned int>{1, 9}));
    host->destroy();
    wgui::pumpFor(10);
    host = nullptr;
    pane = nullptr;
    map->close();
}

TEST_F(MonitorTest, ToggleCyclesAndComesBackFromTheSettings) {
    Reference<IMessage> settings(createMessage());
    {
        Reference<ObjectWindow> window(openLink());
        ASSERT_NE(window.get(), nullptr);
        IToolbar* bar = static_cast<IToolbar*>(window->cast(IToolbar::ID));
        ASSERT_NE(bar, nullptr);
        IView* toggle = window->findView(object, "View");
        ASSERT_NE(toggle, nullptr);
        auto mode = [&] { return *static_cast<unsigned int*>(toggle->value()); };
        // The toggle's one button (the next mode's) among the window's
        // buttons, and the status bar's fields.
        run(300);
        picture("desc-toolbar-status.png");
        // Buttons 100, 101, 102; only the next mode's shows, so a click on
        // another does nothing.
        bar->click(102);
        EXPECT_EQ(mode(), 0u);
        bar->click(101);
        EXPECT_EQ(mode(), 1u);
        bar->click(102);
        EXPECT_EQ(mode(), 2u);
        // The window's settings carry the mode.
        IPersistent* persistent = getPersistent(static_cast<IWindow*>(window->cast(IWindow::ID)));
        ASSERT_NE(persistent, nullptr);
        persistent->store(settings, 0);
        host->destroy();
        wgui::pumpFor(10);
        host = nullptr;
    }
    holder->close();
    holder = nullptr;
    Reference<ObjectWindow> window(openLink());
    ASSERT_NE(window.get(), nullptr);
    IView* toggle = window->findView(object, "View");
    ASSERT_NE(toggle, nullptr);
    IPersistent* persistent = getPersistent(static_cast<IWindow*>(window->cast(IWindow::ID)));
    ASSERT_NE(persistent, nullptr);
    persistent->restore(settings);
    EXPECT_EQ(*static_cast<unsigned int*>(toggle->value()), 2u);
    // Mode 2 shows the button of mode 0.
    static_cast<IToolbar*>(window->cast(IToolbar::ID))->click(100);
    EXPECT_EQ(*static_cast<unsigned int*>(toggle->value()), 0u);
}

// A form whose button bar is a real toolbar; keeps the rows and settings
// it is given.
class BarPane : public IObjectPane {
public:
    explicit BarPane(IToolbar* bar) : m_bar(bar) {}
    void* cast(unsigned int id) override {
        if (id == IToolbar::ID)
            return m_bar ? static_cast<IToolbar*>(m_bar.get()) : nullptr;
        return IObjectPane::cast(id);
    }
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const* name, IView* view, string const&) override {
        views.push_back(Reference<IView>(view));
        names.push_back(name ? name : "");
    }
    void addPersistent(IPersistent* child) override {
        persistents.push_back(Reference<IPersistent>(child));
    }
    std::vector<Reference<IView>> views;
    std::vector<std::string> names;
    std::vector<Reference<IPersistent>> persistents;

private:
    Reference<IToolbar> m_bar;
};

unsigned int modeOf(IView* view) {
    return *static_cast<unsigned int*>(view->value());
}

TEST(ToggleSlot, WithoutIdTheButtonsGetDistinctFreeIds) {
    // Two toggles without "id" on one bar: each shows one button at a time
    // and cycles on its own.
    Reference<IToolbar> bar(createToolbar(false));
    Reference<BarPane> pane(new BarPane(bar));
    JSParser parser;
    std::string text = "[{type:'toggle', name:'A', modes:['a0', 'a1']},"
                       " {type:'toggle', name:'B', modes:['b0', 'b1', 'b2']}] ";
    ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    std::unique_ptr<CType> type(ctype());
    readIntoType(parser.result(), *type);
    ASSERT_TRUE(type->realize());
    Reference<IObject> object(type->create());
    Views views(type->slotCount());
    for (unsigned int i = 0; i < type->slotCount(); ++i)
        type->slotAt(i)->addView(pane, CType::recordOf(object), false, views);
    ASSERT_EQ(pane->names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(pane->persistents.size(), 2u);
    int const first = IToolbar::FirstAutomaticID;
    // A's buttons are first and first + 1, B's the next three.
    bar->click(first + 1);
    EXPECT_EQ(modeOf(pane->views[0]), 1u);
    EXPECT_EQ(modeOf(pane->views[1]), 0u);
    bar->click(first + 3);
    EXPECT_EQ(modeOf(pane->views[1]), 1u);
    bar->click(first + 4);
    bar->click(first + 2);
    EXPECT_EQ(modeOf(pane->views[1]), 0u);
    EXPECT_EQ(modeOf(pane->views[0]), 1u);
    type->release();
}

TEST(ToggleSlot, LeftOutWithoutAButtonBar) {
    Reference<BarPane> pane(new BarPane(nullptr));
    std::unique_ptr<SToggle> slot(stoggle("Mode"));
    slot->add("one").add("two");
    Views views(0);
    LogCapture log;
    slot->addView(pane, nullptr, false, views);
    EXPECT_TRUE(pane->names.empty());
    EXPECT_TRUE(log.contains("ASSERT in "));
}

} // namespace
