// A fixture container type over the simulated device's table, under Wine:
// its slots as the columns of a table pane over the live map, and one of its
// objects in the object window the type opens, read-only and editable, with
// the screenshots descriptor-columns.png and descriptor-form.png.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "devsim/core/table_service.h"
#include "gen/ctype.h"
#include "gen/jsparser.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "parse_helpers.h"
#include "widgets/table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

unsigned int const PATH[] = {0x18, 1, 0xFFFFFFFFu};
unsigned int const OBJECTS = 12;

CType* rules = nullptr;

void* makeRule(kx::message const&) {
    return rules->create();
}

// The container of the fixture set with that name.
JSNode* findContainer(JSNode* root, char const* name) {
    for (JSNode* service = root->firstChild(); service; service = service->next) {
        JSNode* list = service->child("c");
        for (JSNode* node = list ? list->firstChild() : nullptr; node; node = node->next) {
            JSNode* n = node->child("name");
            if (n && n->type == JSNode::STRING && std::string(n->value.text) == name)
                return node;
        }
    }
    return nullptr;
}

class DescriptorFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        text = readFile(std::string(TOLVEX_SOURCE_DIR) +
                        "/tests/fixtures/descriptors/model/services.jg") +
               " ";
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        JSNode* node = findContainer(parser.result(), "Rule");
        ASSERT_NE(node, nullptr);
        rules = ctype();
        rules->addSlotsFromNode(node, rules->setupFromNode(node));
        ASSERT_TRUE(rules->realize());

        releaseLooper();
        releaseLogin();
        devsim::DeviceConfig device;
        device.user = "admin";
        device.password = "pw";
        device.identity.policy = 0xFFFFFFFFu;
        link = new linktest::DeviceLink(device);
        devsim::TableConfig config;
        config.objects = OBJECTS;
        config.remarkedPercent = 50;
        service = new devsim::TableService(config);
        link->device.addService(service);
        setCurrentConnection(link);
        getLooper()->getProxy();
        {
            linktest::LogCapture quiet;
            getLogin()->login("admin", "pw", nullptr);
            pump();
        }
        ASSERT_TRUE(getLogin()->isLoggedIn());
        map = createObjectMap(makeRule, PATH, true, 0);
        map->open(true);
        pump();
    }
    void TearDown() override {
        for (wgui::Host* host : {tableHost.get(), formHost.get()})
            if (host)
                host->destroy();
        wgui::pumpFor(10);
        tableHost = nullptr;
        formHost = nullptr;
        pane = nullptr;
        if (map)
            map->close();
        map = nullptr;
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        if (rules) {
            rules->release();
            delete rules;
            rules = nullptr;
        }
    }
    void pump() {
        for (int i = 0; i < 8 && !link->closed; ++i)
            link->pump();
        wgui::pumpFor(20);
    }
    wgui::Host* show(IWindow* window, Rect const& bounds) {
        wgui::Host* host = new wgui::Host(bounds);
        host->fillWithChild = true;
        host->add(window);
        wgui::open(host);
        pump();
        return host;
    }
    // The form the type opens for the object, embedded in a host.
    ObjectWindow* openForm(IObject* object) {
        ObjectWindow* window = rules->openObjectWindow(object, true);
        if (window)
            formHost = show(static_cast<IWindow*>(window->cast(IWindow::ID)),
                            Rect(Point(40, 40), Point(460, 300)));
        return window;
    }

    std::string text;
    JSParser parser;
    Reference<linktest::DeviceLink> link;
    devsim::TableService* service = nullptr; // owned by the device session
    Reference<ObjectMap> map;
    Reference<ITablePane> pane;
    Reference<wgui::Host> tableHost, formHost;
};

TEST_F(DescriptorFormsTest, SlotsBecomeTheTablePanesColumns) {
    pane = createTablePane(false, false);
    rules->addColumns(pane);
    pane->setContainer(map);
    tableHost =
        show(static_cast<IWindow*>(pane->cast(IWindow::ID)), Rect(Point(40, 40), Point(580, 420)));
    Table* table = static_cast<Table*>(pane->cast(Table::ID));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getRowCount(), OBJECTS);
    // The rows are the device's objects, read through the type's packer.
    IObject* first = map->get(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(rules->nameText(first).c_str()), service->nameOf(1));
    EXPECT_EQ(std::string(first->getName().c_str()), "Rule <" + service->nameOf(1) + ">");
    HWND top = tableHost->getHandle();
    UpdateWindow(top);
    EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/descriptor-columns.png"));
}

TEST_F(DescriptorFormsTest, TheTypeOpensTheObjectsForm) {
    IObject* object = map->get(2);
    ASSERT_NE(object, nullptr);
    Reference<ObjectWindow> window(openForm(object));
    ASSERT_NE(window.get(), nullptr);
    // Every slot with a field is in the form under its name.
    for (char const* name : {"Name", "Value", "Load", "Size", "Share", "Comment", "Errors"})
        EXPECT_NE(window->findView(object, name), nullptr) << name;
    EXPECT_FALSE(window->isChanged());
    HWND top = formHost->getHandle();
    UpdateWindow(top);
    EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/descriptor-form.png"));
}

} // namespace
