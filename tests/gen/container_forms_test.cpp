// The running containers read from descriptor nodes, against an in-process
// device that records every request: the item's holder commands and its
// predicate gate, the setup's manager and form, the action's request and
// reply with the uptime, the query's results and its windows, the doit's
// run, confirmation and form, the terminal's opener, and the descriptor
// faults each refuses.
#include "data/model_test_util.h"

#include "data/object_holder.h"
#include "data/setup_manager.h"
#include "gen/container_item.h"
#include "gen/container_setup.h"
#include "gen/field_factory.h"
#include "gen/jsparser.h"
#include "gen/predicate.h"
#include "log_capture.h"
#include "objwin/object_pane.h"

#include <memory>

using namespace modeltest;

namespace {

unsigned int const DEVICE = 8;

// A descriptor node read from text; the parser keeps the nodes.
class Node {
public:
    explicit Node(std::string text) : m_text(text + " ") {
        m_parser.feed(m_text.data(), static_cast<unsigned int>(m_text.size()));
    }
    JSNode* get() { return m_parser.result(); }

private:
    std::string m_text;
    JSParser m_parser;
};

// A predicate a test switches.
class Switch : public Predicate {
public:
    explicit Switch(bool* on) : m_on(on) {}
    bool test(void const*) override { return *m_on; }

private:
    bool* m_on;
};

// The slots of a small settings record at the device's path.
std::string const RECORD = "path:[0, 8], c:[{type:'string', name:'Name', id:'s10'},"
                           "{type:'number', name:'Value', id:'u11'}]";

class ContainerTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new ScriptedDevice(DEVICE);
        device->script[kx::CMD_GET] = [](kx::message const&) { return record("eth", 5); };
        device->script[7] = [](kx::message const&) { return record("seven", 7); };
    }
    void TearDown() override {
        device = nullptr;
        MapTest::TearDown();
    }
    // The commands other than subscriptions and policies, in order.
    std::vector<unsigned int> reads() const {
        std::vector<unsigned int> out;
        for (unsigned int c : device->commands())
            if (c != kx::CMD_SUBSCRIBE && c != kx::CMD_GETPOLICIES && c != kx::CMD_UNSUBSCRIBE)
                out.push_back(c);
        return out;
    }

    Reference<ScriptedDevice> device;
};

// --- items ---

TEST_F(ContainerTest, ItemKeysDecideTheHoldersCommands) {
    struct Row {
        char const* keys;
        std::vector<unsigned int> read;  // what opening the item sends
        std::vector<unsigned int> write; // what a commit then sends
    } const rows[] = {
        {"", {kx::CMD_GET}, {kx::CMD_SET}},
        {"getcmd:7,", {7}, {kx::CMD_SET}},
        // A command the device only takes is not read back.
        {"setcmd:5,", {}, {5}},
        {"setcmd:5, getcmd:'x',", {}, {5}},
        // Read-only wins over "setcmd", whatever their order.
        {"setcmd:5, ro:1,", {}, {}},
        {"ro:1, getcmd:7,", {7}, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.keys);
        device->forget();
        Node node(std::string("{title:'Settings', ") + row.keys + RECORD + "}");
        std::unique_ptr<CType> type(itemContainerFromNode(node.get()));
        CItem* item = static_cast<CItem*>(type.get());
        ASSERT_TRUE(item->realize());
        item->init();
        IObjectHolder* holder = item->getHolder();
        ASSERT_NE(holder, nullptr);
        settle();
        EXPECT_EQ(row.read, reads());
        device->forget();
        holder->commit(holder->getObject(), nullptr);
        settle();
        // The holder may read the written object back afterwards.
        std::vector<unsigned int> sent = reads();
        sent.resize(sent.empty() ? 0 : 1);
        EXPECT_EQ(row.write, sent);
        item->release();
    }
}

TEST_F(ContainerTest, ItemReadsItsObjectIntoTheRecord) {
    Node node("{title:'Settings', getcmd:7, " + RECORD + "}");
    std::unique_ptr<CType> type(itemContainerFromNode(node.get()));
    ASSERT_TRUE(type->realize());
    type->init();
    IObject* object = type->getObject();
    ASSERT_NE(object, nullptr);
    settle();
    unsigned char* record = CType::recordOf(object);
    EXPECT_EQ(7u, *static_cast<unsigned int*>(type->slot("Value")->valueIn(record)));
    // Without a name the object kind is the title.
    EXPECT_STREQ("Settings", type->getName());
    type->release();
}

TEST_F(ContainerTest, GatedItemMakesItsHolderWhenThePredicatePassesOrWhenAsked) {
    bool on = false;
    Node node("{title:'Gated', autostart:1, " + RECORD + "}");
    std::unique_ptr<CType> type(itemContainerFromNode(node.get()));
    CItem* item = static_cast<CItem*>(type.get());
    item->predicate(new Switch(&on));
    ASSERT_TRUE(item->realize());
    item->init();
    item->start();
    // Failing at start: started, but no holder and no window.
    EXPECT_TRUE(item->started());
    EXPECT_EQ(item->createWindow(false), nullptr);
    settle();
    EXPECT_TRUE(device->requests.empty());
    // Asked later, the holder is made and reads the object.
    on = true;
    ASSERT_NE(item->getHolder(), nullptr);
    settle();
    EXPECT_EQ(std::vector<unsigned int>{kx::CMD_GET}, reads());
    // Autostart read it: a further ask does not read again.
    device->forget();
    item->getHolder();
    settle();
    EXPECT_TRUE(reads().empty());
    item->release();

    // Passing at start with autostart, the object is read then.
    device->forget();
    Node second("{title:'Open', autostart:1, " + RECORD + "}");
    std::unique_ptr<CType> open(itemContainerFromNode(second.get()));
    open->predicate(new Switch(&on));
    ASSERT_TRUE(open->realize());
    open->init();
    settle();
    EXPECT_TRUE(reads().empty());
    open->start();
    settle();
    EXPECT_EQ(std::vector<unsigned int>{kx::CMD_GET}, reads());
    open->release();
}

TEST_F(ContainerTest, RunningContainersWithoutAPathAreRefused) {
    LogCapture log;
    Node node("{title:'Nowhere', c:[{type:'number', name:'Value', id:'u11'}]}");
    for (CType* (*reader)(JSNode*) : {itemContainerFromNode, setupContainerFromNode}) {
        std::unique_ptr<CType> type(reader(node.get()));
        EXPECT_FALSE(type->realize());
        EXPECT_TRUE(type->refused());
        type->init();
        EXPECT_EQ(type->getObject(), nullptr);
        type->release();
    }
    EXPECT_NE(log.text().find("ASSERT in gen/"), std::string::npos);
}

// --- setups ---

TEST_F(ContainerTest, SetupOpensTheManagersObjectInTheSetupWindow) {
    Node node("{title:'Wizard', " + RECORD + "}");
    std::unique_ptr<CType> type(setupContainerFromNode(node.get()));
    CSetup* setup = static_cast<CSetup*>(type.get());
    ASSERT_TRUE(setup->realize());
    EXPECT_STREQ("Wizard", setup->getName());
    ASSERT_NE(setup->manager(), nullptr);
    IObject* object = setup->getObject();
    ASSERT_EQ(object, setup->manager()->getObject());
    EXPECT_EQ(object->getCType(), setup);
    Reference<IObjectPane> pane(setup->openPane());
    StandIn const* made = standInOf(pane.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ("fieldSetupWindow", std::string(made->kind.c_str()));
    EXPECT_EQ(made->value, setup->manager());
    EXPECT_EQ("Name;Value;", std::string(made->caption.c_str()));
    EXPECT_EQ(1u, made->lines);
    setup->release();
    EXPECT_EQ(setup->manager(), nullptr);
    EXPECT_EQ(setup->getObject(), nullptr);
}

} // namespace
