// A fixture container type over the simulated device's table, under Wine:
// its slots as the columns of a table pane over the live map, and one of its
// objects in the object window the type opens, with the screenshots
// descriptor-columns.png and descriptor-form.png. Then a form per group of
// slot kinds of the fixture set, over the first object of the state
// fixture, editable and read-only (slots-*.png).
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "devsim/core/table_service.h"
#include "fields/view.h"
#include "gen/ctype.h"
#include "gen/jsparser.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "device_state.h"
#include "parse_helpers.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

unsigned int const PATH[] = {0x18, 1, 0xFFFFFFFFu};
unsigned int const OBJECTS = 12;

CType* rules = nullptr;

void* makeRule(kx::message const&) {
    return rules->create();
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

void collectEdits(IWindow* window, std::vector<IWindow*>& out) {
    if (window->cast(ITextEdit::ID))
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectEdits(child, out);
}

// Live conditions follow what the user types: a field enabled while the
// mode is 2, and one shown only then.
TEST(DescriptorLiveConditions, FieldsFollowPostedEdits) {
    std::string text =
        "{name:'Rule', path:[0x18,1], c:["
        "{type:'number', name:'Mode', id:'u11', values:{type:'static', map:{1:'slow', 2:'fast'}}},"
        "{type:'string', name:'Extra', id:'s10', on:'fast'},"
        "{type:'string', name:'Note', id:'s12', on:'shown'},"
        "{type:'cond', name:'fast', c:[{on:'Mode', pred:{type:'number', value:[2]}}]},"
        "{type:'cond', name:'shown', hidedynamicly:1, c:[{on:'Mode', pred:{type:'number', "
        "value:[2]}}]}]} ";
    JSParser parser;
    ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    CType* type = ctype();
    type->addSlotsFromNode(parser.result(), type->setupFromNode(parser.result()));
    ASSERT_TRUE(type->realize());
    IObject* object = type->create();
    object->addRef();
    object->setID(1);
    *static_cast<unsigned int*>(type->slot("Mode")->valueIn(CType::recordOf(object))) = 1;
    {
        Reference<ObjectWindow> window(type->openObjectWindow(object, true));
        ASSERT_NE(window.get(), nullptr);
        Reference<wgui::Host> host(new wgui::Host(Rect(Point(40, 40), Point(420, 200))));
        host->fillWithChild = true;
        host->add(static_cast<IWindow*>(window->cast(IWindow::ID)));
        wgui::open(host);
        wgui::pumpFor(30);
        IView* extra = window->findView(object, "Extra");
        IView* note = window->findView(object, "Note");
        ASSERT_NE(extra, nullptr);
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(extra->isActive());
        EXPECT_FALSE(note->isActive());
        std::vector<IWindow*> edits;
        collectEdits(static_cast<IWindow*>(window->cast(IWindow::ID)), edits);
        ASSERT_FALSE(edits.empty());
        IWindow* mode = edits[0];
        mode->requestFocus();
        wgui::pump();
        static_cast<ITextEdit*>(mode->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
        wgui::postChar(GetFocus(), '2');
        wgui::pumpFor(30);
        EXPECT_TRUE(extra->isActive());
        EXPECT_TRUE(note->isActive());
        host->destroy();
        wgui::pumpFor(10);
    }
    object->release();
    type->release();
    delete type;
}

// The first state object at the type's path, unpacked into a new object.
IObject* stateObject(CType* type, JSNode* state) {
    std::vector<unsigned int> path;
    for (unsigned int const* word = type->path(); word && *word != 0xFFFFFFFFu; ++word)
        path.push_back(*word);
    std::vector<kx::message> objects = stateObjects(state, path);
    if (objects.empty())
        return nullptr;
    IObject* object = type->create();
    object->addRef();
    object->setID(1);
    object->getPacker()->load(objects[0], object);
    return object;
}

TEST(DescriptorSlotForms, EveryGroupOfKindsAsAForm) {
    std::string setText =
        readFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/services.jg") +
        " ";
    std::string stateText =
        readFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/state.jg") +
        " ";
    JSParser setParser, stateParser;
    ASSERT_GT(setParser.feed(setText.data(), static_cast<unsigned>(setText.size())), 0);
    ASSERT_GT(stateParser.feed(stateText.data(), static_cast<unsigned>(stateText.size())), 0);
    struct Group {
        char const* container;
        char const* picture;
        bool readOnly;
    } const groups[] = {
        {"Numbers", "slots-numbers.png", false}, {"Texts", "slots-texts.png", false},
        {"Choices", "slots-enums.png", false},   {"Times", "slots-times.png", false},
        {"Ranges", "slots-ranges.png", false},   {"Unions", "slots-unions.png", false},
        {"Numbers", "slots-readonly.png", true}, {"Addresses", "slots-addresses.png", false},
        {"Lists", "slots-multi.png", false},
    };
    for (Group const& g : groups) {
        SCOPED_TRACE(g.container);
        JSNode* node = findContainer(setParser.result(), g.container);
        ASSERT_NE(node, nullptr);
        CType* type = ctype();
        type->addSlotsFromNode(node, type->setupFromNode(node));
        type->readOnly(g.readOnly);
        ASSERT_TRUE(type->realize());
        IObject* object = stateObject(type, stateParser.result());
        ASSERT_NE(object, nullptr);
        {
            Reference<ObjectWindow> window(type->openObjectWindow(object, true));
            ASSERT_NE(window.get(), nullptr);
            Reference<wgui::Host> host(new wgui::Host(Rect(Point(40, 40), Point(520, 560))));
            host->fillWithChild = true;
            host->add(static_cast<IWindow*>(window->cast(IWindow::ID)));
            wgui::open(host);
            wgui::pumpFor(30);
            for (unsigned int i = 0; i < type->slotCount(); ++i) {
                Slot* slot = type->slotAt(i);
                IView* view =
                    slot && slot->name() ? window->findView(object, slot->name()) : nullptr;
                EXPECT_FALSE(view && view->isChanged()) << slot->name();
                // An editable field shows the value it holds as valid text.
                EXPECT_TRUE(g.readOnly || !view || view->isValid()) << slot->name();
            }
            EXPECT_FALSE(window->isChanged());
            // What the form shows goes back into the record unchanged.
            window->save(false);
            HWND top = host->getHandle();
            UpdateWindow(top);
            EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/" + g.picture));
            host->destroy();
            wgui::pumpFor(10);
        }
        object->release();
        type->release();
        delete type;
    }
}

} // namespace
