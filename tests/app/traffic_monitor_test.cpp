// The traffic monitor's drill-down over fake rows: a small "Tools" service
// "Glarix" read from descriptor text, its query's own parameter object, and
// rows made by the query's result type with chosen values. Each case starts
// from given parameters, clicks one column of one row and reads all the
// parameters back as one text.
#include "app/traffic_monitor.h"
#include "data/object.h"
#include "data/object_query.h"
#include "values/address_convertors.h"
#include "values/address_text.h"
#include "gen/container_map.h"
#include "gen/container_query.h"
#include "gen/ctype.h"
#include "gen/model_helpers.h"
#include "gen/service.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The query as a device describes it; the result columns are numbered from
// 0 (Flow) as the table reports them: Protocol 1, addresses 2 and 3, VLAN 4.
char const GLARIX[] =
    "{name:'Glarix', group:'Tools', title:'Traffic Monitor',"
    " c:[{type:'query', title:'Glarix', name:'Flow', nameval:'Flow', path:[0x7c,1],"
    "  request:[{type:'bool', name:'Src. Address ', id:'b1'},"
    "   {type:'network', name:'Src. Address', id:'u2', maskid:'u3'},"
    "   {type:'bool', name:'Dst. Address ', id:'b4'},"
    "   {type:'network', name:'Dst. Address', id:'u5', maskid:'u6'},"
    "   {type:'bool', name:'Protocol ', id:'b7'}, {type:'number', name:'Protocol', id:'u8'},"
    "   {type:'bool', name:'Port ', id:'b9'}, {type:'number', name:'Port', id:'ua'},"
    "   {type:'bool', name:'VLAN Id ', id:'bb'}, {type:'number', name:'VLAN Id', id:'uc'}],"
    "  c:[{type:'string', name:'Flow', id:'s10', width:60},"
    "   {type:'number', name:'Protocol', id:'u11', width:60},"
    "   {type:'ipaddr', name:'Src. Address', id:'u12', width:100},"
    "   {type:'ipaddr', name:'Dst. Address', id:'u13', width:100},"
    "   {type:'number', name:'VLAN Id', id:'u14', width:50},"
    "   {type:'number', name:'Src. Port', id:'u15', width:60}]}]}";

unsigned int ip(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
    return a | b << 8 | c << 16 | d << 24;
}

// Finds the slot by its display name and returns its storage as a T, so the caller must pick T to
// match the slot's kind. A name with a trailing blank is a bool switch; the same name without the
// blank is the value it turns on.
template <class T> T& field(IObject* object, char const* name) {
    ASlotRef ref(name);
    void* value = ref.fieldPtr(object);
    EXPECT_NE(value, nullptr) << name;
    return *static_cast<T*>(value);
}

std::string switchText(IObject* params, char const* name) {
    return field<bool>(params, name) ? " on" : " off";
}

std::string networkText(IObject* params, char const* name) {
    IPv4Network& n = field<IPv4Network>(params, name);
    unsigned int length = 0;
    // Counts the set bits of the mask, each step clearing the lowest one. For example, ip(255,
    // 255, 0, 0) gives 16 and so "/16"; a zero mask gives "/0".
    for (unsigned int mask = n.mask; mask; mask &= mask - 1)
        ++length;
    return ipv4Text(n.address).c_str() + std::string("/") + std::to_string(length);
}

std::string numberText(IObject* params, char const* name) {
    return std::to_string(field<unsigned int>(params, name));
}

// All the parameters as one text.
std::string describe(IObject* p) {
    // Lists src, dst, protocol, port and vlan in that order, each value followed by its switch as
    // " on" or " off", matching the after texts in CLICKS.
    return "src " + networkText(p, "Src. Address") + switchText(p, "Src. Address ") + ", dst " +
           networkText(p, "Dst. Address") + switchText(p, "Dst. Address ") + ", protocol " +
           numberText(p, "Protocol") + switchText(p, "Protocol ") + ", port " +
           numberText(p, "Port") + switchText(p, "Port ") + ", vlan " + numberText(p, "VLAN Id") +
           switchText(p, "VLAN Id ");
}

// Only these four columns are written into a row; Flow and Src. Port keep whatever values the
// result type's create gives them.
struct Row {
    unsigned int protocol, src, dst, vlan;
};

class CountingListener : public EventListener {
public:
    // Counts every event the parameter object's owner sends to this listener, so a test can
    // require exactly one notice per click.
    void onEvent(IBase*) override { ++heard; }
    int heard = 0;
};

class TrafficMonitorTest : public ::testing::Test {
protected:
    // Remembers how many services exist, so TearDown can drop only those the test added.
    void SetUp() override { before = serviceCount(); }
    void TearDown() override {
        // Each release matches the addRef taken when the row was made in row() or in a test body.
        for (IObject* row : rows)
            row->release();
        dropServicesAfter(before);
    }

    // Reads the service and starts its query's runtime part; null when the
    // service has no "Glarix" query.
    CQuery* load(char const* text) {
        Parsed parsed(text);
        CService service(parsed.node);
        CType* container = service.service()->findContainer("Glarix");
        // A Glarix container that is not a query gives null here, and init is called only on a
        // query.
        CQuery* query = container ? container->asQuery() : nullptr;
        if (query)
            query->init();
        return query;
    }

    IObject* row(CQuery* query, Row const& values) {
        IObject* object = query->results()->create();
        // The extra reference keeps the row alive until TearDown releases it, even after activate
        // has been given it.
        object->addRef();
        rows.push_back(object);
        field<unsigned int>(object, "Protocol") = values.protocol;
        field<unsigned int>(object, "Src. Address") = values.src;
        field<unsigned int>(object, "Dst. Address") = values.dst;
        field<unsigned int>(object, "VLAN Id") = values.vlan;
        return object;
    }

    unsigned int before = 0;
    std::vector<IObject*> rows;
};

TEST_F(TrafficMonitorTest, RegisteringAddsOneSlotToTheResultsOnlyOfAGlarixQuery) {
    LogCapture log;
    // Runs before any Glarix service exists, so it must change nothing. Only the call after load
    // is measured.
    registerGlarix(); // no such service yet
    CQuery* query = load(GLARIX);
    ASSERT_NE(query, nullptr);
    unsigned int slots = query->results()->slotCount();
    unsigned int requestSlots = query->slotCount();
    registerGlarix();
    EXPECT_EQ(query->results()->slotCount(), slots + 1);
    EXPECT_EQ(query->slotCount(), requestSlots);
    EXPECT_EQ(log.text(), "");
}

TEST_F(TrafficMonitorTest, AGlarixContainerThatIsNoQueryGetsNothing) {
    load("{name:'Glarix', group:'Tools', title:'Traffic Monitor',"
         " c:[{type:'item', title:'Glarix', path:[0x7c,1], c:[{type:'number', name:'Port', "
         "id:'u1'}]}]}");
    CType* item = getService("Tools", "Glarix")->findContainer("Glarix");
    unsigned int slots = item->slotCount();
    registerGlarix();
    EXPECT_EQ(item->slotCount(), slots);
    // A click that finds no query changes nothing and does not fail.
    GlarixSlot slot;
    // Both a null row and column -1 are passed, and the call must return without failing.
    slot.activate(nullptr, -1);
}

// Parameters before the click, the clicked row and column, the parameters
// after.
struct ClickCase {
    char const* what;
    void (*prepare)(IObject* params);
    Row row;
    // Column index into the result columns as the descriptor numbers them: 1 Protocol, 2 source, 3
    // destination, 4 VLAN. Any other value, including -1, falls outside them.
    int column;
    char const* after;
};

void nothing(IObject*) {}

void dstOffPort8080(IObject* p) {
    field<unsigned int>(p, "Port") = 8080;
}

void dstOnPortOff(IObject* p) {
    field<bool>(p, "Dst. Address ") = true;
    field<IPv4Network>(p, "Dst. Address") = IPv4Network{ip(192, 168, 0, 0), ip(255, 255, 0, 0)};
    field<unsigned int>(p, "Port") = 8080;
}

void allOn(IObject* p) {
    // Builds on dstOnPortOff, then turns on every switch except Protocol's, so the protocol cases
    // can show that only the value moves.
    dstOnPortOff(p);
    field<bool>(p, "Src. Address ") = true;
    field<bool>(p, "Port ") = true;
    field<IPv4Network>(p, "Src. Address") = IPv4Network{ip(10, 0, 0, 0), ip(255, 0, 0, 0)};
    field<unsigned int>(p, "Protocol") = 17;
    field<unsigned int>(p, "VLAN Id") = 7;
    field<bool>(p, "VLAN Id ") = true;
}

Row const WEB = {6, ip(10, 1, 1, 5), ip(192, 168, 88, 1), 0};
Row const SSH = {6, ip(172, 16, 0, 9), ip(10, 1, 1, 5), 20};
// A source address of 0, which the column-2 cases treat as an address that does not parse.
Row const DHCP = {17, 0, ip(255, 255, 255, 255), 0};

ClickCase const CLICKS[] = {
    {"source while Dst. Address is off", dstOffPort8080, WEB, 2,
     "src 10.1.1.5/32 off, dst 0.0.0.0/0 on, protocol 0 off, port 8080 off, vlan 0 off"},
    {"source again: Port turns on", dstOnPortOff, WEB, 2,
     "src 10.1.1.5/32 off, dst 192.168.0.0/16 on, protocol 0 off, port 0 on, vlan 0 off"},
    {"source with every switch on: only the address", allOn, WEB, 2,
     "src 10.1.1.5/32 on, dst 192.168.0.0/16 on, protocol 17 off, port 8080 on, vlan 7 on"},
    {"destination while Src. Address is off", nothing, SSH, 3,
     "src 0.0.0.0/0 on, dst 10.1.1.5/32 off, protocol 0 off, port 0 off, vlan 0 off"},
    {"an address that does not parse keeps the parameter", allOn, DHCP, 2,
     "src 10.0.0.0/8 on, dst 192.168.0.0/16 on, protocol 17 off, port 8080 on, vlan 7 on"},
    {"the switch rules apply after an unparsed address", dstOffPort8080, DHCP, 2,
     "src 0.0.0.0/0 off, dst 0.0.0.0/0 on, protocol 0 off, port 8080 off, vlan 0 off"},
    {"protocol: the value alone", allOn, WEB, 1,
     "src 10.0.0.0/8 on, dst 192.168.0.0/16 on, protocol 6 off, port 8080 on, vlan 7 on"},
    {"VLAN 0 changes nothing", allOn, WEB, 4,
     "src 10.0.0.0/8 on, dst 192.168.0.0/16 on, protocol 17 off, port 8080 on, vlan 7 on"},
    {"VLAN 20 with its switch", nothing, SSH, 4,
     "src 0.0.0.0/0 off, dst 0.0.0.0/0 off, protocol 0 off, port 0 off, vlan 20 on"},
    {"outside the columns widens both addresses and the port", allOn, SSH, -1,
     "src 0.0.0.0/0 on, dst 0.0.0.0/0 on, protocol 17 off, port 0 on, vlan 7 on"},
    {"the first column changes nothing", allOn, SSH, 0,
     "src 10.0.0.0/8 on, dst 192.168.0.0/16 on, protocol 17 off, port 8080 on, vlan 7 on"},
    {"a port column changes nothing", dstOffPort8080, SSH, 5,
     "src 0.0.0.0/0 off, dst 0.0.0.0/0 off, protocol 0 off, port 8080 off, vlan 0 off"},
};

TEST_F(TrafficMonitorTest, AClickChangesTheRunningQuerysParameters) {
    CQuery* query = load(GLARIX);
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->getObjectQuery(), nullptr);
    // The parameters are the running query's own request object, so the clicks change them in
    // place.
    IObject* params = query->getObjectQuery()->getRequest();
    CountingListener* changes = new CountingListener;
    // The Reference holds the listener created with new for the whole test.
    Reference<EventListener> hold(changes);
    params->getOwner()->addListener(params, changes);
    GlarixSlot slot;
    int expectedChanges = 0;
    for (ClickCase const& c : CLICKS) {
        // Each case starts from defaults. The loop requires heard to grow by exactly one per case,
        // so setToDefaults and the direct field writes in prepare send no notice that this
        // listener counts; only activate does.
        params->setToDefaults();
        c.prepare(params);
        slot.activate(row(query, c.row), c.column);
        EXPECT_EQ(describe(params), c.after) << c.what;
        EXPECT_EQ(changes->heard, ++expectedChanges) << c.what << ": the form is not told";
    }
    // No row: nothing happens, not even a notice.
    slot.activate(nullptr, 2);
    EXPECT_EQ(changes->heard, expectedChanges);
    // The listener is detached while the parameters are still alive; the Reference releases it
    // only afterwards.
    params->getOwner()->removeListener(params, changes);
}

TEST_F(TrafficMonitorTest, FieldsOfAnotherKindAreLeftAlone) {
    // A device that describes the port as text and the row's VLAN as text.
    std::string text = GLARIX;
    // Swaps the Port request for a string field and the row's VLAN column for a string column. The
    // slot then meets values of a kind it does not write.
    text.replace(text.find("{type:'number', name:'Port', id:'ua'}"),
                 strlen("{type:'number', name:'Port', id:'ua'}"),
                 "{type:'string', name:'Port', id:'sa'}");
    text.replace(text.find("{type:'number', name:'VLAN Id', id:'u14', width:50}"),
                 strlen("{type:'number', name:'VLAN Id', id:'u14', width:50}"),
                 "{type:'string', name:'VLAN Id', id:'s14', width:50}");
    CQuery* query = load(text.c_str());
    ASSERT_NE(query, nullptr);
    IObject* params = query->getObjectQuery()->getRequest();
    field<string>(params, "Port") = string("any");
    IObject* flow = query->results()->create();
    flow->addRef();
    rows.push_back(flow);
    field<string>(flow, "VLAN Id") = string("20");
    GlarixSlot slot;
    // A click outside the columns turns the Port and Src. Address switches on but leaves the text
    // value "any" untouched.
    slot.activate(flow, -1);
    EXPECT_EQ(field<string>(params, "Port"), string("any"));
    EXPECT_TRUE(field<bool>(params, "Port "));
    EXPECT_TRUE(field<bool>(params, "Src. Address "));
    // A string VLAN column leaves the number at its default of 0 and its switch off.
    slot.activate(flow, 4);
    EXPECT_EQ(numberText(params, "VLAN Id"), "0");
    EXPECT_FALSE(field<bool>(params, "VLAN Id "));
}

} // namespace
