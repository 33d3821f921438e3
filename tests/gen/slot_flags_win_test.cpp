// The flag, wrapper and derived-value slots of a fixture container over the
// simulated device's table, under Wine: the flags and colours of the rows
// the device marks (invalid, disabled, dynamic, default, a flag letter),
// with the screenshot desc-flags-table.png; and an object's form with its
// check box, alias, negation toggle, optional value, button gap and packet
// box, a check box change committed and seen on the device, with the
// screenshot desc-flags.png.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "devsim/core/table_service.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/jsparser.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_commands.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "uik/flag.h"
#include "widgets/check_box.h"
#include "widgets/table.h"
#include "log_capture.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

unsigned int const PATH[] = {0x18, 1, 0xFFFFFFFFu};
unsigned int const OBJECTS = 6;
kx::bool_id const LOGGING(0x21);
kx::bool_id const PRESET(kx::NS_STD | 0x0d);

// The device's names and values (s10, u11) and its state keys, with the
// kinds of this folder around them.
char const FLAGGED[] =
    "{name:'Flagged', title:'Flagged Rule', path:[0x18,1], c:["
    "{type:'string', name:'Name', id:'s10', width:90},"
    "{type:'dynamic'}, {type:'invalid'}, {type:'enable'}, {type:'preset'}, {type:'comment'},"
    "{type:'flag', name:'logged', hint:'L', id:'b21'},"
    "{type:'bool', name:'Logging', id:'b21', width:60},"
    "{type:'number', name:'Value', id:'u11', width:60},"
    "{type:'changerate', name:'Rate', value:'Value', width:60},"
    "{type:'opt', name:'Limit', c:[{type:'number', id:'u22', postfix:'kbps'}], width:60},"
    "{type:'not', name:'Peer', id:'b23', c:[{type:'string', id:'s24'}], width:80},"
    "{type:'objtype', name:'Kind', width:90},"
    "{type:'columnalias', name:'Name', title:'Also', width:60},"
    "{type:'alias', name:'Logging', title:'Log again'},"
    "{type:'buttonsep', id:8},"
    "{type:'packet', name:'Dump', id:'s20fe0009'}]} ";

CType* flagged = nullptr;

void* makeFlagged(kx::message const&) {
    return flagged->create();
}

// The flags' texts (their names in brackets where they show no letter),
// joined by ",".
std::string flagNames(IObject* object) {
    vector<IFlag*> flags;
    object->getFlags(flags);
    std::string out;
    for (IFlag* flag : flags) {
        std::string text = flag->getText().c_str();
        out += (out.empty() ? "" : ",") +
               (text.empty() ? "(" + std::string(flag->getDescription().c_str()) + ")" : text);
    }
    return out;
}

void collectCheckBoxes(IWindow* window, std::vector<ICheckBox*>& out) {
    if (ICheckBox* box = static_cast<ICheckBox*>(window->cast(ICheckBox::ID)))
        out.push_back(box);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectCheckBoxes(child, out);
}

class FlagSlotsGui : public ::testing::Test {
protected:
    void SetUp() override {
        std::string text = FLAGGED;
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        flagged = ctype();
        flagged->addSlotsFromNode(parser.result(), flagged->setupFromNode(parser.result()));
        ASSERT_TRUE(flagged->realize());

        link = newAdminLink();
        devsim::TableConfig config;
        config.objects = OBJECTS;
        // Every object carries a comment; every third is disabled, every
        // fourth dynamic.
        config.remarkedPercent = 100;
        config.dynamicEvery = 4;
        service = new devsim::TableService(config);
        service->setFlag(1, LOGGING, true, false);
        service->setFlag(2, kx::bool_id(kx::STD_INACTIVE), true, false);
        service->setFlag(5, PRESET, true, false);
        link->device.addService(service);
        logInAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
        map = createObjectMap(makeFlagged, PATH, true, 0);
        map->open(true);
        pump();
    }
    void TearDown() override {
        if (host)
            host->destroy();
        wgui::pumpFor(10);
        host = nullptr;
        pane = nullptr;
        if (map)
            map->close();
        map = nullptr;
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        if (flagged) {
            flagged->release();
            delete flagged;
            flagged = nullptr;
        }
    }
    void pump() { pumpLink(link); }
    void show(IWindow* window, Rect const& bounds) {
        host = openInHost(window, bounds);
        pump();
    }

    JSParser parser;
    Reference<linktest::DeviceLink> link;
    devsim::TableService* service = nullptr; // owned by the device session
    Reference<ObjectMap> map;
    Reference<ITablePane> pane;
    Reference<wgui::Host> host;
};

TEST_F(FlagSlotsGui, RowsShowTheDevicesStateAsFlagsAndColours) {
    pane = createTablePane(false, false);
    flagged->addColumns(pane);
    pane->setContainer(map);
    show(static_cast<IWindow*>(pane->cast(IWindow::ID)), Rect(Point(40, 40), Point(700, 260)));
    Table* table = static_cast<Table*>(pane->cast(Table::ID));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getRowCount(), OBJECTS);
    struct Row {
        unsigned int id;
        char const* flags;
        Color colour;
    } const rows[] = {
        {1, "(enabled),(),L - logged", SysColor(8)},
        {2, "(enabled),I - invalid,(logged)", Color(0xff, 0, 0)},
        {3, "X - disabled,(),(logged)", Color(0x80, 0x80, 0x80)},
        {4, "D - dynamic,(),(logged)", SysColor(8)},
        {5, "(enabled),(),* - default,(logged)", Color(0x40, 0x40, 0xc0)},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.id);
        IObject* object = map->get(r.id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(flagNames(object), r.flags);
        EXPECT_EQ(object->getColor(), r.colour);
    }
    // A dynamic object's form is read-only.
    EXPECT_TRUE(flagged->formReadOnly(map->get(4)));
    EXPECT_FALSE(flagged->formReadOnly(map->get(1)));
    HWND top = host->getHandle();
    UpdateWindow(top);
    EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/desc-flags-table.png"));
}

TEST_F(FlagSlotsGui, FormFieldsAndACommittedCheckBox) {
    IObject* object = map->get(1);
    ASSERT_NE(object, nullptr);
    Reference<ObjectWindow> window;
    {
        // The button gap finds the window's button bar: no descriptor fault.
        LogCapture log;
        window = flagged->openObjectWindow(object, true);
        EXPECT_FALSE(log.contains("ASSERT in")) << log.text();
    }
    ASSERT_NE(window.get(), nullptr);
    show(static_cast<IWindow*>(window->cast(IWindow::ID)), Rect(Point(40, 40), Point(700, 760)));
    for (char const* name : {"Name", "Logging", "Value", "Rate", "Limit", "Peer", "Kind", "Dump"})
        EXPECT_NE(window->findView(object, name), nullptr) << name;
    EXPECT_FALSE(window->isChanged());

    // The bool and its alias are two check boxes over one value, the
    // negation toggle of Peer the one between them.
    std::vector<ICheckBox*> boxes;
    collectCheckBoxes(static_cast<IWindow*>(window->cast(IWindow::ID)), boxes);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_FALSE(boxes[1]->isChecked());
    EXPECT_TRUE(boxes[2]->isChecked());
    HWND top = host->getHandle();
    UpdateWindow(top);
    EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/desc-flags.png"));

    // Each editor stores what it shows: both are changed.
    boxes[0]->setChecked(false);
    boxes[2]->setChecked(false);
    wgui::pump();
    EXPECT_TRUE(window->isChanged());
    window->press(BUTTON_APPLY);
    pump();
    pump();
    EXPECT_FALSE(service->flagOf(1, LOGGING));
    EXPECT_EQ(flagNames(map->get(1)), "(enabled),(),(logged)");
}

} // namespace
