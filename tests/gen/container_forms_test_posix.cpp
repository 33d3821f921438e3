// The running containers read from descriptor nodes, against an in-process
// device that records every request: the item's holder commands and its
// predicate gate, the setup's manager and form, the action's request and
// reply with the uptime, the query's results and its windows, the doit's
// run, confirmation and form, the terminal's opener, and the descriptor
// faults each refuses.
#include "data/model_test_util.h"

#include "data/change_events.h"
#include "data/object_action.h"
#include "data/object_doit.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "data/object_query.h"
#include "data/setup_manager.h"
#include "values/device_clock.h"
#include "gen/container_action.h"
#include "gen/container_doit.h"
#include "gen/container_factory.h"
#include "gen/container_item.h"
#include "gen/container_query.h"
#include "gen/container_setup.h"
#include "gen/field_factory.h"
#include "gen/jsparser.h"
#include "gen/predicate.h"
#include "log_capture.h"
#include "objwin/object_pane.h"
#include "uik/provider.h"
#include "widgets/message_box.h"

#include <memory>

using namespace modeltest;

namespace {

unsigned int const DEVICE = 8;

// A descriptor node read from text; the parser keeps the nodes.
class Node {
public:
    // The text is kept in m_text, declared before m_parser, so the buffer fed to the parser is
    // built first and is destroyed only after the parser. A space is appended to whatever text the
    // test gives.
    explicit Node(std::string text) : m_text(text + " ") {
        m_parser.feed(m_text.data(), static_cast<unsigned int>(m_text.size()));
    }
    // The returned node belongs to this object's parser, so it stays valid only while the Node
    // lives. Each test keeps its Node in scope for as long as the container read from it.
    JSNode* get() { return m_parser.result(); }

private:
    std::string m_text;
    JSParser m_parser;
};

// A predicate a test switches.
class Switch : public Predicate {
public:
    // Holds a pointer to a flag in the test rather than a copy, so flipping the test's local bool
    // changes every later answer without touching the item.
    explicit Switch(bool* on) : m_on(on) {}
    // The tested value is ignored; the answer is whatever the flag holds at the moment of the
    // call.
    bool test(void const*) override { return *m_on; }

private:
    // Not owned. In the gated test the flag is declared before the node and the container, so it
    // outlives them.
    bool* m_on;
};

// The slots of a small settings record at the device's path.
std::string const RECORD = "path:[0, 8], c:[{type:'string', name:'Name', id:'s10'},"
                           "{type:'number', name:'Value', id:'u11'}]";

// Each test gets a fresh scripted device on top of the map environment. The device answers a read
// (CMD_GET) and command 7 with different records, so a test can tell from the Value slot which
// command fetched its object.
class ContainerTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // Built only after the base setup has run, and held through a Reference that TearDown
        // drops.
        device = new ScriptedDevice(DEVICE);
        // A CMD_GET reply carries 5 in its number field, and a command 7 reply carries 7.
        // ItemReadsItsObjectIntoTheRecord relies on seeing 7.
        device->script[kx::CMD_GET] = [](kx::message const&) { return record("eth", 5); };
        device->script[7] = [](kx::message const&) { return record("seven", 7); };
    }
    void TearDown() override {
        // The fixture's reference is dropped before the base teardown runs.
        device = nullptr;
        MapTest::TearDown();
    }
    // The commands other than subscriptions and policies, in order.
    std::vector<unsigned int> reads() const {
        // Keeps request order and drops subscription and policy traffic. For example, [SUBSCRIBE,
        // GET, GETPOLICIES] becomes [GET], so the expectations name only reads and writes.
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
    // Each row is a key prefix spliced into the descriptor, with the commands expected on opening
    // and on the first commit.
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
    // A single device serves every row, so each pass clears its record first.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.keys);
        device->forget();
        // The keys end in a comma so that RECORD follows directly. The empty row gives
        // "{title:'Settings', path:[0, 8], c:[...]}".
        Node node(std::string("{title:'Settings', ") + row.keys + RECORD + "}");
        std::unique_ptr<CType> type(itemContainerFromNode(node.get()));
        CItem* item = static_cast<CItem*>(type.get());
        // The holder is asked for only after realize and init, in the order a service uses.
        ASSERT_TRUE(item->realize());
        item->init();
        IObjectHolder* holder = item->getHolder();
        ASSERT_NE(holder, nullptr);
        // Lets queued requests reach the device before they are read back.
        settle();
        EXPECT_EQ(row.read, reads());
        // Clears the opening traffic so that only the commit's commands are compared.
        device->forget();
        // Commits the holder's own object unchanged; only which commands go out is checked.
        holder->commit(holder->getObject(), nullptr);
        settle();
        // The holder may read the written object back afterwards.
        std::vector<unsigned int> sent = reads();
        // Keeps at most the first command. [5, GET] becomes [5], and an empty list stays empty for
        // the read-only rows.
        sent.resize(sent.empty() ? 0 : 1);
        EXPECT_EQ(row.write, sent);
        item->release();
    }
}

TEST_F(ContainerTest, ItemReadsItsObjectIntoTheRecord) {
    // getcmd:7 makes the device answer with the record carrying 7.
    Node node("{title:'Settings', getcmd:7, " + RECORD + "}");
    std::unique_ptr<CType> type(itemContainerFromNode(node.get()));
    ASSERT_TRUE(type->realize());
    type->init();
    IObject* object = type->getObject();
    ASSERT_NE(object, nullptr);
    // The reply arrives only after settling, so the record is read after this step.
    settle();
    unsigned char* record = CType::recordOf(object);
    // "Value" is a number slot with id u11, read here as a 32-bit unsigned value straight from the
    // object's record.
    EXPECT_EQ(7u, *static_cast<unsigned int*>(type->slot("Value")->valueIn(record)));
    // Without a name the object kind is the title.
    EXPECT_STREQ("Settings", type->getName());
    type->release();
}

// The predicate gates the holder: it is made at start only when the predicate passes, and
// otherwise on a later ask once it does.
TEST_F(ContainerTest, GatedItemMakesItsHolderWhenThePredicatePassesOrWhenAsked) {
    bool on = false;
    Node node("{title:'Gated', autostart:1, " + RECORD + "}");
    std::unique_ptr<CType> type(itemContainerFromNode(node.get()));
    CItem* item = static_cast<CItem*>(type.get());
    // Installed before realize, with the flag false.
    item->predicate(new Switch(&on));
    ASSERT_TRUE(item->realize());
    item->init();
    item->start();
    // Failing at start: started, but no holder and no window.
    EXPECT_TRUE(item->started());
    // While the predicate fails, no window can be made either.
    EXPECT_EQ(item->createWindow(false), nullptr);
    settle();
    // Checks the raw requests, not reads(), so not even a subscription may have gone out.
    EXPECT_TRUE(device->requests.empty());
    // Asked later, the holder is made and reads the object.
    on = true;
    ASSERT_NE(item->getHolder(), nullptr);
    settle();
    // Exactly one read, made when the holder is created.
    EXPECT_EQ(std::vector<unsigned int>{kx::CMD_GET}, reads());
    // Autostart read it: a further ask does not read again.
    device->forget();
    item->getHolder();
    settle();
    // The holder already exists, so asking again sends nothing new.
    EXPECT_TRUE(reads().empty());
    item->release();

    // Passing at start with autostart, the object is read then.
    device->forget();
    Node second("{title:'Open', autostart:1, " + RECORD + "}");
    std::unique_ptr<CType> open(itemContainerFromNode(second.get()));
    // Shares the same flag, which is now true.
    open->predicate(new Switch(&on));
    ASSERT_TRUE(open->realize());
    // Init alone reads nothing; the read waits for start.
    open->init();
    settle();
    EXPECT_TRUE(reads().empty());
    open->start();
    settle();
    EXPECT_EQ(std::vector<unsigned int>{kx::CMD_GET}, reads());
    open->release();
}

// Descriptor faults leave the container out of its service: it realizes
// false after an "ASSERT in " line and makes no runtime object.
TEST_F(ContainerTest, FaultyRunningContainersAreRefused) {
    // A "c" list with no "path" key. The first five rows use it to show that each kind of running
    // container needs a path.
    std::string const value = "c:[{type:'number', name:'Value', id:'u11'}]";
    struct Row {
        // Every container kind is read by its own function, and all of them are run through the
        // same checks.
        CType* (*reader)(JSNode*);
        std::string node;
    } const rows[] = {
        {itemContainerFromNode, "{title:'Nowhere', " + value + "}"},
        {setupContainerFromNode, "{title:'Nowhere', " + value + "}"},
        {actionContainerFromNode, "{title:'Nowhere', " + value + "}"},
        {queryContainerFromNode, "{title:'Nowhere', " + value + "}"},
        {doitContainerFromNode, "{title:'Nowhere', " + value + "}"},
        // The uptime slot is missing, or its value is not a 32-bit number.
        {actionContainerFromNode, "{title:'Ping', uptime:'Up', path:[0, 8], " + value + "}"},
        {actionContainerFromNode, "{title:'Ping', uptime:'Up', path:[0, 8], "
                                  "c:[{type:'string', name:'Up', id:'s12'}]}"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.node);
        // A fresh capture per row, so each row must log its own assertion line.
        LogCapture log;
        Node node(row.node);
        std::unique_ptr<CType> type(row.reader(node.get()));
        EXPECT_FALSE(type->realize());
        EXPECT_TRUE(type->refused());
        // A refused container still takes init and release without making an object or a window.
        type->init();
        EXPECT_EQ(type->getObject(), nullptr);
        EXPECT_EQ(type->createWindow(false), nullptr);
        type->release();
        EXPECT_TRUE(log.contains("ASSERT in gen/container_"));
    }
}

// --- setups ---

TEST_F(ContainerTest, SetupOpensTheManagersObjectInTheSetupWindow) {
    Node node("{title:'Wizard', " + RECORD + "}");
    std::unique_ptr<CType> type(setupContainerFromNode(node.get()));
    CSetup* setup = static_cast<CSetup*>(type.get());
    // The manager and its object exist after realize alone; this test never calls init.
    ASSERT_TRUE(setup->realize());
    EXPECT_STREQ("Wizard", setup->getName());
    ASSERT_NE(setup->manager(), nullptr);
    IObject* object = setup->getObject();
    ASSERT_EQ(object, setup->manager()->getObject());
    // The manager's object is typed by the setup container itself.
    EXPECT_EQ(object->getCType(), setup);
    Reference<IObjectPane> pane(setup->openPane());
    StandIn const* made = standInOf(pane.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ("fieldSetupWindow", std::string(made->kind.c_str()));
    EXPECT_EQ(made->value, setup->manager());
    // The caption lists RECORD's slot names, each followed by ';'.
    EXPECT_EQ("Name;Value;", std::string(made->caption.c_str()));
    EXPECT_EQ(1u, made->lines);
    setup->release();
    // Release drops the manager, and with it the setup's object.
    EXPECT_EQ(setup->manager(), nullptr);
    EXPECT_EQ(setup->getObject(), nullptr);
}

// --- actions ---

unsigned int const RUN = 77;
// Read by fixedUptime once the action test installs it as the device clock. It is set to 4242
// there.
unsigned int uptimeNow = 0;
unsigned int fixedUptime() {
    return uptimeNow;
}

class ActionContainerTest : public ContainerTest {
protected:
    // A device that starts runs and reports progress for any command
    // numbers.
    void serve(unsigned int start, unsigned int poll) {
        device->script[start] = [](kx::message const&) {
            kx::message reply;
            reply.setU32(kx::STD_ID, RUN);
            return reply;
        };
        device->script[poll] = [](kx::message const&) { return record("progress", 1); };
    }
    // How many recorded requests used this command number.
    unsigned int count(unsigned int command) { return device->of(command).size(); }
};

TEST_F(ActionContainerTest, KeysSetTheCommandsAndThePollInterval) {
    struct Row {
        char const* keys;
        // The command numbers and poll interval expected after reading the row's keys.
        unsigned int start, poll, cancel, interval;
    } const rows[] = {
        {"", 0xFE000F, 0xFE0010, 0xFE0011, 1000},
        {"autorefresh:'x', startcmd:'y',", 0xFE000F, 0xFE0010, 0xFE0011, 1000},
        {"autorefresh:250, startcmd:0x20, pollcmd:0x21, cancelcmd:0x22,", 0x20, 0x21, 0x22, 250},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.keys);
        device->forget();
        // Scripted before the container exists, so the first start and poll are answered.
        serve(row.start, row.poll);
        Node node(std::string("{title:'Ping', ") + row.keys + "path:[0, 8], request:[" +
                  "{type:'string', name:'Target', id:'s10'}], c:[{type:'number', " +
                  "name:'Value', id:'u11'}]}");
        std::unique_ptr<CType> type(actionContainerFromNode(node.get()));
        CAction* action = static_cast<CAction*>(type.get());
        ASSERT_TRUE(action->realize());
        action->init();
        ASSERT_NE(action->action(), nullptr);
        // The action's object is its request, built from the "request" list. The "c" list types
        // the reply.
        EXPECT_EQ(action->getObject(), action->action()->getRequest());
        EXPECT_EQ(action->action()->getReply()->getCType(), action->replyType());
        EXPECT_TRUE(action->replyType()->isReadOnly());
        action->action()->start(nullptr);
        settle();
        EXPECT_EQ(1u, count(row.start));
        EXPECT_EQ(1u, count(row.poll));
        // With interval 1000, the clock at 999 still shows one poll. The next millisecond brings
        // the second.
        clock.advance(row.interval - 1);
        EXPECT_EQ(1u, count(row.poll));
        clock.advance(1);
        EXPECT_EQ(2u, count(row.poll));
        // Cancel sends the cancel command once.
        action->action()->cancel(nullptr);
        settle();
        EXPECT_EQ(1u, count(row.cancel));
        action->release();
    }
}

TEST_F(ActionContainerTest, WindowShowsRequestThenReplyAndWritesTheUptimeOnAStart) {
    // Uptime reads now come from fixedUptime, which returns 4242.
    setDeviceClock(fixedUptime, nullptr);
    uptimeNow = 4242;
    Node node("{title:'Ping', autoclose:1, uptime:'Up', path:[0, 8], request:[{type:'string', "
              "name:'Target', id:'s10'}], c:[{type:'number', name:'Up', id:'u12'}, "
              "{type:'number', name:'Value', id:'u11'}]}");
    std::unique_ptr<CType> type(actionContainerFromNode(node.get()));
    CAction* action = static_cast<CAction*>(type.get());
    ASSERT_TRUE(action->realize());
    action->init();
    // The request's slots are the action's, the "c" slots the reply's.
    EXPECT_NE(action->slot("Target"), nullptr);
    EXPECT_EQ(action->slot("Up"), nullptr);
    ASSERT_EQ(action->uptimeSlot(), action->replyType()->slot("Up"));
    IObject* reply = action->action()->getReply();
    unsigned int* up =
        static_cast<unsigned int*>(action->uptimeSlot()->valueIn(CType::recordOf(reply)));
    *up = 9;
    Reference<IObjectPane> pane(action->createPane(action->action()));
    StandIn const* made = standInOf(pane.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ("fieldActionWindow", std::string(made->kind.c_str()));
    // The request's slots, then "@", then the reply's slots.
    EXPECT_EQ("Target;@;Up;Value;", std::string(made->caption.c_str()));
    EXPECT_EQ(3u, made->options); // in the workspace, closing when done
    // The reply starts from its defaults.
    EXPECT_EQ(0u, *up);
    ASSERT_NE(made->listener, nullptr);
    ASSERT_NE(made->extra, nullptr);
    // A result event flagged as failed leaves the uptime untouched.
    Reference<IBase> failed(createResultEvent(action->action()->getRequest(), true));
    made->listener->onEvent(failed);
    EXPECT_EQ(0u, *up);
    Reference<IBase> started(createResultEvent(action->action()->getRequest(), false));
    made->listener->onEvent(started);
    // A successful start writes the device clock's uptime, 4242, into the reply's Up slot.
    EXPECT_EQ(4242u, *up);
    // Before the next start the reply is reset again.
    Reference<IBase> bare(createEvent());
    // The extra listener resets the reply on any event, ready for the next start.
    made->extra->onEvent(bare);
    EXPECT_EQ(0u, *up);
    action->release();
    // Restores the default clock so that later tests do not read fixedUptime.
    setDeviceClock(nullptr, nullptr);
}

// Without "uptime" the pane gets no start listener, and "nonpublic" stops createWindow from
// opening anything.
TEST_F(ActionContainerTest, WithoutUptimeNoStartedListenerAndNonPublicOpensNothing) {
    Node node("{title:'Ping', nonpublic:1, path:[0, 8], c:[{type:'number', name:'Value', "
              "id:'u11'}]}");
    std::unique_ptr<CType> type(actionContainerFromNode(node.get()));
    CAction* action = static_cast<CAction*>(type.get());
    ASSERT_TRUE(action->realize());
    action->init();
    EXPECT_EQ(action->createWindow(false), nullptr);
    Reference<IObjectPane> pane(action->createPane(action->action()));
    StandIn const* made = standInOf(pane.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->listener, nullptr);
    EXPECT_NE(made->extra, nullptr);
    // 1 here, against 3 in the test above, which has autoclose.
    EXPECT_EQ(1u, made->options);
    // A builder call with false adds nothing.
    CAction* built = caction("Built");
    Slot* none = action->replyType()->slot("Value");
    built->add(false, *none);
    EXPECT_EQ(0u, built->slotCount());
    delete built;
    action->release();
}

// --- queries ---

// Keeps what a provider hands over.
class Consumer : public IObjectConsumer {
public:
    // Holding a reference keeps each handed-over object alive after lookupObject returns.
    void consume(IBase* object) override { got.push_back(Reference<IBase>(object)); }
    std::vector<Reference<IBase>> got;
};

// Needle is the request slot; Address and Hits are the result slots. Needle and Address share id
// s10 but sit in different lists.
std::string const QUERY = "path:[0, 8], request:[{type:'string', name:'Needle', id:'s10'}], "
                          "c:[{type:'string', name:'Address', id:'s10'}, {type:'number', "
                          "name:'Hits', id:'u11'}]";

TEST_F(ContainerTest, QueryKeysDecideItsCommandsAndWindow) {
    struct Row {
        char const* keys;
        unsigned int start;
        unsigned int options; // close when done 1, follow 2, single 4
    } const rows[] = {
        {"", 0xFE000F, 0},
        {"autoclose:1, autoscroll:1, startcmd:0x30,", 0x30, 3},
        // Without a start command and a refresh the query runs once.
        {"startcmd:4294967295, autorefresh:0,", 0xFFFFFFFF, 4},
        {"startcmd:4294967295,", 0xFFFFFFFF, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.keys);
        device->forget();
        Node node(std::string("{title:'Scan', ") + row.keys + QUERY + "}");
        std::unique_ptr<CType> type(queryContainerFromNode(node.get()));
        CQuery* query = static_cast<CQuery*>(type.get());
        ASSERT_TRUE(query->realize());
        query->init();
        ASSERT_NE(query->getObjectQuery(), nullptr);
        Reference<IObjectPane> pane(query->createPane(query->getObjectQuery()));
        StandIn const* made = standInOf(pane.get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(row.options, made->options);
        // The caption is the request slot, then "@", and no status slots.
        EXPECT_EQ("Needle;@;", std::string(made->caption.c_str()));
        query->getObjectQuery()->start(nullptr);
        settle();
        // With 0xFFFFFFFF as the start, the check is instead that the default start command was
        // not sent.
        if (row.start != 0xFFFFFFFF)
            EXPECT_EQ(1u, device->of(row.start).size());
        else
            EXPECT_EQ(0u, device->of(0xFE000F).size());
        query->release();
    }
}

TEST_F(ContainerTest, QueryHandsItsNamingToTheResultsAndFillsItsStatus) {
    // name, nameval and prefix are meant for the result rows. The status list has one number slot
    // and one element of an unknown kind.
    Node node("{title:'Scan', name:'Host', nameval:'Address', prefix:'h', status:["
              "{type:'number', name:'Found', id:'u13'}, {type:'nosuchkind'}], " +
              QUERY + "}");
    // Captures whatever the unknown status element logs while the container is read; nothing here
    // checks that output.
    LogCapture log;
    std::unique_ptr<CType> type(queryContainerFromNode(node.get()));
    CQuery* query = static_cast<CQuery*>(type.get());
    ASSERT_TRUE(query->realize());
    EXPECT_STREQ("Host", query->results()->getName());
    EXPECT_EQ(query->results()->nameSlot(), query->results()->slot("Address"));
    EXPECT_STREQ("h", query->results()->getPrefix());
    // The query keeps only its title as its name.
    EXPECT_STREQ("Scan", query->getName());
    EXPECT_EQ(query->nameSlot(), nullptr);
    EXPECT_EQ(query->getPrefix(), nullptr);
    EXPECT_TRUE(query->results()->isReadOnly());
    // The element that makes no slot is skipped.
    EXPECT_EQ(1u, query->statusType()->slotCount());
    query->init();
    Reference<IObjectPane> pane(query->createPane(query->getObjectQuery()));
    // The status slot follows the "@" in the caption.
    EXPECT_EQ("Needle;@;Found;", std::string(standInOf(pane.get())->caption.c_str()));
    query->release();
}

// A query whose results are a generic map ("generic" with "typeon") and
// two maps that inherit from them, made, realized and initialized in order
// as a service does; released, then freed latest first.
struct QueryFamily {
    // Builds every type before realizing any, and initializes only the realized ones. This way a
    // map that inherits from the query's results finds them already laid out.
    explicit QueryFamily(std::string const& text) : node(text) {
        for (JSNode* n = node.get()->firstChild(); n; n = n->next)
            types.push_back(createCType(n));
        for (CType* type : types)
            realized.push_back(type->realize());
        for (unsigned int i = 0; i < types.size(); ++i)
            if (realized[i])
                types[i]->init();
    }
    // Releases all the types first, then deletes them latest first, so the inheriting maps go
    // before the query whose results they extend. The node is destroyed only after this body, so
    // the parser's nodes outlive the types.
    ~QueryFamily() {
        for (CType* type : types)
            type->release();
        for (auto it = types.rbegin(); it != types.rend(); ++it)
            delete *it;
    }
    // The first child of the descriptor list must be the query.
    CQuery* query() { return static_cast<CQuery*>(types[0]); }
    Node node;
    std::vector<CType*> types;
    std::vector<bool> realized;
};

// The query's results are the generic map "typedscan", typed on Kind. "Open" takes kind 1 and adds
// Port (u13); "Closed" takes kind 2 and adds Reason (s14).
std::string const TYPED_QUERY =
    "[{type:'query', title:'Scan', name:'Host', nameval:'Address', prefix:'h', iconon:'Kind', "
    "  treeon:'Parent', "
    "  startcmd:4294967295, autorefresh:0, generic:'typedscan', typeon:'Kind', path:[0, 8], "
    "  c:[{type:'string', name:'Address', id:'s10'}, {type:'number', name:'Kind', id:'u12'}, "
    "     {type:'number', name:'Parent', id:'u15'}, "
    "     {type:'cond', name:'open', c:[{on:'Kind', pred:{type:'number', value:[1]}}]}]},"
    " {type:'map', title:'Open', inherit:'typedscan', typevalue:1, "
    "  c:[{type:'number', name:'Port', id:'u13'}]},"
    " {type:'map', title:'Closed', inherit:'typedscan', typevalue:2, "
    "  c:[{type:'string', name:'Reason', id:'s14'}]}]";

// Every row carries both Port (0x13 = 22) and Reason (0x14 = "filtered"), so each inheriting map
// finds its own field in the same message. The ids match u12, s10, u13 and s14 in TYPED_QUERY.
kx::message resultOfKind(unsigned int id, char const* address, unsigned int kind) {
    kx::message m;
    m.setU32(kx::STD_ID, id);
    m.setString(kx::string_id(0x10), address);
    m.setU32(kx::u32_id(0x12), kind);
    m.setU32(kx::u32_id(0x13), 22);
    m.setString(kx::string_id(0x14), "filtered");
    return m;
}

TEST_F(ContainerTest, QueryResultsOfEachKindBecomeObjectsOfTheInheritingMaps) {
    // A single reply returns all three rows and sets STD_FINISHED, so one settle completes the
    // query.
    device->script[kx::CMD_GETALL] = [](kx::message const&) {
        kx::message reply =
            nested({resultOfKind(1, "a", 1), resultOfKind(2, "b", 2), resultOfKind(3, "c", 3)});
        reply.setBool(kx::STD_FINISHED, true);
        return reply;
    };
    QueryFamily family(TYPED_QUERY);
    // All three types are realized: the query first, then both inheriting maps.
    ASSERT_EQ(family.realized, (std::vector<bool>{true, true, true}));
    CQuery* query = family.query();
    CMap* results = query->results();
    // The "c" list went to the results, slots and conditions.
    EXPECT_NE(results->slot("Kind"), nullptr);
    EXPECT_NE(results->findCondition("open"), nullptr);
    EXPECT_EQ(query->slot("Kind"), nullptr);
    // typeon, iconon and treeon name result slots, and they are set on the results, not on the
    // query.
    EXPECT_EQ(results->typeSlot(), results->slot("Kind"));
    EXPECT_EQ(results->iconSlot(), results->slot("Kind"));
    EXPECT_EQ(query->iconSlot(), nullptr);
    EXPECT_EQ(results->treeSlot(), results->slot("Parent"));
    EXPECT_EQ(query->treeSlot(), nullptr);
    // Open and Closed both inherit from the results.
    ASSERT_EQ(results->inheritors().size(), 2u);

    query->getObjectQuery()->start(nullptr);
    settle();
    ObjectMap* rows = query->getObjectQuery()->getResults();
    struct Row {
        unsigned int id;
        CType* type;
        char const* name;
    } const expected[] = {
        {1, family.types[1], "Host <a>"},
        {2, family.types[2], "Host <b>"},
        // No map takes kind 3: the row is kept as an object of the results.
        {3, results, "Host <c>"},
    };
    for (Row const& row : expected) {
        SCOPED_TRACE(row.id);
        IObject* object = rows->find(row.id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getCType(), row.type);
        // The name joins the results' name, "Host", with the row's Address: "a" gives "Host <a>".
        EXPECT_EQ(text(object->getName()), row.name);
        // The query finds each row by id, the same object as in the results map.
        EXPECT_EQ(query->getObject(row.id), object);
    }
    // Each kind's own fields are read by its own type.
    unsigned char* open = CType::recordOf(rows->find(1));
    // Port is read through Open's own slot from the row of kind 1.
    EXPECT_EQ(*static_cast<unsigned int*>(family.types[1]->slot("Port")->valueIn(open)), 22u);
    unsigned char* closed = CType::recordOf(rows->find(2));
    // Reason is read through Closed's own slot from the row of kind 2.
    EXPECT_EQ(text(*static_cast<string*>(family.types[2]->slot("Reason")->valueIn(closed))),
              "filtered");
    // The results make no object map of their own.
    EXPECT_EQ(results->tableModel(), nullptr);
}

TEST_F(ContainerTest, QueryRefusedTakesTheMapsInheritingFromItsResults) {
    struct Row {
        char const* query;
        std::vector<bool> realized;
    } const rows[] = {
        // The type slot names no result slot.
        {"{type:'query', title:'Scan', path:[0,8], generic:'refusedscan', typeon:'Missing', "
         "c:[{type:'number', name:'Kind', id:'u12'}]}",
         {false, false}},
        // No path: the query is refused before its results are laid out.
        {"{type:'query', title:'Scan', generic:'refusedscan', typeon:'Kind', "
         "c:[{type:'number', name:'Kind', id:'u12'}]}",
         {false, false}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.query);
        LogCapture log;
        QueryFamily family(std::string("[") + row.query +
                           ", {type:'map', title:'Open', inherit:'refusedscan', typevalue:1}]");
        // In both rows the query and the map that inherits from it are refused together.
        EXPECT_EQ(family.realized, row.realized);
        EXPECT_TRUE(log.contains("ASSERT in "));
    }
}

TEST_F(ContainerTest, QueryWindowsLookedUpOrOpenedAnewEachRunTheirOwnQuery) {
    // The lookup key below is made from this title.
    Node node("{title:'Host Scan', " + QUERY + "}");
    std::unique_ptr<CType> type(queryContainerFromNode(node.get()));
    CQuery* query = static_cast<CQuery*>(type.get());
    ASSERT_TRUE(query->realize());
    query->init();
    Reference<Consumer> consumer(new Consumer);
    string key = makeLookupKey("Host Scan");
    // Looks up twice, once with a nonempty and once with an empty second argument, and each lookup
    // hands over one producer.
    lookupObject(key, string("anything"), 0, consumer);
    lookupObject(key, string(), 0, consumer);
    ASSERT_EQ(2u, consumer->got.size());
    // Both handed-over objects must cast to the producer interface under 110.
    QueryWindowProducer* first = static_cast<QueryWindowProducer*>(consumer->got[0]->cast(110));
    QueryWindowProducer* second = static_cast<QueryWindowProducer*>(consumer->got[1]->cast(110));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Consecutive instance numbers under one key.
    EXPECT_EQ(first->instanceNumber() + 1, second->instanceNumber());
    EXPECT_EQ(first->getKey(), second->getKey());
    EXPECT_EQ(key, first->getKey());
    EXPECT_TRUE(first->getProviderName().empty());
    // Each producer runs its own query, apart from each other and from the container's.
    EXPECT_NE(first->query(), second->query());
    EXPECT_NE(first->query(), query->getObjectQuery());
    Reference<IBase> window(first->produce());
    StandIn const* made = standInOf(window.get());
    ASSERT_NE(made, nullptr);
    // The produced window shows that producer's query.
    EXPECT_EQ(made->value, first->query());
    // Released, the query is no longer offered.
    query->release();
    consumer->got.clear();
    lookupObject(key, string(), 0, consumer);
    EXPECT_TRUE(consumer->got.empty());
}

// --- doits and terminals ---

unsigned int const REBOOT = 0x40;

class DoitContainerTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        // Captures this so that the fail flag is read when the request arrives. A failing run
        // answers with an error and the text "host unreachable".
        device->script[REBOOT] = [this](kx::message const&) {
            return fail ? errorMessage(kx::ERROR_FAILED, "host unreachable") : kx::message();
        };
    }
    // Answers the oldest question waiting.
    void answer(bool yes) {
        // Fails the test if no question is waiting, then lets the answer's requests go out.
        ASSERT_TRUE(answerStandInQuestion(yes, nullptr, nullptr));
        settle();
    }
    // Counts REBOOT requests, however they were sent.
    unsigned int sent() { return device->of(REBOOT).size(); }

    bool fail = false;
};

TEST_F(DoitContainerTest, WithoutParametersItRunsAtOnceOrAfterYes) {
    Node plain("{title:'Reboot', cmd:0x40, path:[0, 8]}");
    std::unique_ptr<CType> now(doitContainerFromNode(plain.get()));
    ASSERT_TRUE(now->realize());
    now->init();
    // Without confirm or parameters, createWindow opens nothing and the command goes out at once.
    EXPECT_EQ(now->createWindow(false), nullptr);
    settle();
    EXPECT_EQ(1u, sent());
    now->release();

    Node asking("{title:'Reboot', cmd:0x40, confirm:'Reboot now?', path:[0, 8]}");
    std::unique_ptr<CType> type(doitContainerFromNode(asking.get()));
    ASSERT_TRUE(type->realize());
    // Made on first use when the service has not initialised it.
    EXPECT_EQ(type->createWindow(false), nullptr);
    string title, text;
    // Answering no sends nothing, so the count stays at the first container's 1.
    ASSERT_TRUE(answerStandInQuestion(false, &title, &text));
    settle();
    EXPECT_EQ("Reboot", std::string(title.c_str()));
    EXPECT_EQ("Reboot now?", std::string(text.c_str()));
    EXPECT_EQ(1u, sent());
    type->createWindow(false);
    // A second createWindow asks again; yes brings the count to 2.
    answer(true);
    EXPECT_EQ(2u, sent());
    type->release();
}

TEST_F(DoitContainerTest, FailureShowsUnderTheErrorPrefix) {
    fail = true;
    Node node("{title:'Reboot', cmd:0x40, errorprefix:'Reboot failed', path:[0, 8]}");
    std::unique_ptr<CType> type(doitContainerFromNode(node.get()));
    ASSERT_TRUE(type->realize());
    type->init();
    type->createWindow(false);
    settle();
    // A failing run shows exactly one box, holding both the errorprefix text and the device's
    // message.
    ASSERT_EQ(1u, BoxCapture::boxes().size());
    EXPECT_NE(BoxCapture::boxes()[0].find("Reboot failed"), std::string::npos);
    EXPECT_NE(BoxCapture::boxes()[0].find("host unreachable"), std::string::npos);
    type->release();
}

TEST_F(DoitContainerTest, ParametersOpenTheDoitFormWhoseValuesStayUnlessAutoreset) {
    for (bool autoreset : {false, true}) {
        SCOPED_TRACE(autoreset);
        // title, progress and confirm, joined by '|', become the form's text:
        // "Run|Running...|Sure?".
        Node node(std::string("{title:'Run', cmd:0x40, progress:'Running...', confirm:'Sure?', ") +
                  (autoreset ? "autoreset:1, " : "") +
                  "path:[0, 8], c:[{type:'number', name:'Value', id:'u11'}]}");
        std::unique_ptr<CType> type(doitContainerFromNode(node.get()));
        CDoit* doit = static_cast<CDoit*>(type.get());
        ASSERT_TRUE(doit->realize());
        doit->init();
        IObject* record = doit->getObject();
        unsigned int* value =
            static_cast<unsigned int*>(doit->slot("Value")->valueIn(CType::recordOf(record)));
        *value = 5;
        Reference<IObjectPane> pane(doit->openPane(record));
        StandIn const* made = standInOf(pane.get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ("Run|Running...|Sure?", std::string(made->text.c_str()));
        EXPECT_EQ("Value;", std::string(made->caption.c_str()));
        // autoreset clears the value to 0 when the form opens; otherwise 5 stays.
        EXPECT_EQ(autoreset ? 0u : 5u, *value);
        // The form's commit runs the command with the record's values.
        *value = 6;
        // The record's owner commits it, running the command with the value just set, 6.
        record->getOwner()->commit(record, nullptr);
        settle();
        ASSERT_EQ(1u, sent());
        EXPECT_EQ(6u, device->of(REBOOT)[0].getU32(VALUE_KEY));
        // All rows share one device, so its record is cleared before the next row counts again.
        device->forget();
        doit->release();
    }
}

// Collects the records handed to the terminal opener; the test clears it before use.
std::vector<kx::message> opened;
void recordTerminal(kx::message const& record) {
    opened.push_back(record);
}

TEST_F(DoitContainerTest, TerminalHandsTheRecordToTheOpener) {
    Node node("{title:'Terminal', cmd:0x40, c:[{type:'number', name:'Port', id:'u1'}]}");
    std::unique_ptr<CType> type(terminalContainerFromNode(node.get()));
    CDoit* terminal = static_cast<CDoit*>(type.get());
    // No path: the packer is made all the same and knows the slot's key.
    ASSERT_TRUE(terminal->realize());
    ASSERT_NE(terminal->packer(), nullptr);
    IObject* record = terminal->getObject();
    *static_cast<unsigned int*>(terminal->slot("Port")->valueIn(CType::recordOf(record))) = 23;
    {
        LogCapture log;
        // With no opener installed, perform only logs.
        terminal->perform();
        EXPECT_TRUE(log.contains("no terminal opener"));
    }
    opened.clear();
    setTerminalOpener(recordTerminal);
    terminal->perform();
    // Cleared straight away, so later tests see no opener.
    setTerminalOpener(nullptr);
    settle();
    ASSERT_EQ(1u, opened.size());
    // Port has id u1, so the opener gets 23 under that key.
    EXPECT_EQ(23u, opened[0].getU32(kx::u32_id(1), 0));
    // The terminal sends nothing to the device, its "cmd" notwithstanding.
    EXPECT_EQ(0u, sent());
    terminal->release();
}

TEST_F(DoitContainerTest, ConfirmThenPerformRunsOnlyOnYes) {
    Node node("{title:'Reboot', cmd:0x40, path:[0, 8]}");
    std::unique_ptr<CType> type(doitContainerFromNode(node.get()));
    CDoit* doit = static_cast<CDoit*>(type.get());
    ASSERT_TRUE(doit->realize());
    doit->init();
    Reference<EventListener> listener(createConfirmThenPerform(doit->runtime()));
    // A box event of 0 means no and 1 means yes. Only yes performs the run.
    Reference<IBase> no(new MessageBoxEvent(0));
    Reference<IBase> yes(new MessageBoxEvent(1));
    listener->onEvent(no);
    settle();
    EXPECT_EQ(0u, sent());
    listener->onEvent(yes);
    settle();
    EXPECT_EQ(1u, sent());
    doit->release();
}

} // namespace
