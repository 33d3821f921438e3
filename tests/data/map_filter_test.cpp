// Table filters handed to an object map: every filter factory's filter goes
// through the one interface of cast id 212. Filters that answer it put their
// device query into the subscription and decide which notified objects the
// map keeps; the others are skipped. The filters read their fields at the
// member offsets from the object's start, as the packers do.
#include "map_test_util.h"

#include "values/accessor.h"
#include "values/address_convertors.h"
#include "values/address_filter.h"
#include "values/alt_convertors.h"
#include "values/filter_factories.h"
#include "values/number_convertors.h"
#include "values/range_convertors.h"
#include "uik/enumeration.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using namespace maptest;

namespace {

// The table the device handler serves; the map's path names the same table as its second entry.
unsigned int const TABLE = 9;
unsigned int const PATH[] = {0, TABLE, 0xFFFFFFFFu};
// Message keys under which probeRecord stores the IPv4 address and mask, and from which the
// packer's elements 12 and 13 fill network.address and network.mask.
kx::u32_id const ADDRESS_KEY(0x12);
kx::u32_id const MASK_KEY(0x13);

// A record with a field of every kind the filter factories read. The device
// fills the number, the name and the IPv4 network; the rest keep their
// initial values.
class Probe : public IObject {
public:
    IPacker* getPacker() override;

    unsigned int number = 0;
    string name;
    // The packer overwrites both parts from every loaded record; this initial value is seen only
    // by a probe that has not been loaded.
    IPv4Network network = {0, 0xFFFFFFFFu};
    // The packer never writes this field, so the integer and fixed point filters see -3 for every
    // record.
    int integer = -3;
    unsigned long long big = 7;
    NumberPair range = {1, 9};
    SignedNumberPair signedRange = {-9, -1};
    unsigned char flag = 1;
    IPv4Range ipRange = {0, 0};
    vector<unsigned char> mac;
    IP6Address address6;
    Network6 network6;
    AddressRecord address;
    // The field the optional filter reads; it stays 1 on every probe because no packer element
    // writes it.
    unsigned char present = 1;
    vector<unsigned int> numbers;
};

// A member at the field's offset from the object's start (packers and
// filters both reach fields so).
member memberAt(Probe& probe, void const* field, member_type* type) {
    // Offsets are taken from the IObject base rather than the Probe's own address, because the map
    // and the tests hand filters static_cast<IObject*> pointers.
    char const* base = reinterpret_cast<char const*>(static_cast<IObject*>(&probe));
    member m;
    init(m, (unsigned int)(static_cast<char const*>(field) - base), type);
    return m;
}

// The offset of a field is the same in every Probe, so a temporary probe is enough to build the
// member.
template <class T> member fieldOf(T Probe::*field) {
    Probe probe;
    return memberAt(probe, &(probe.*field), nullptr);
}

IPacker* Probe::getPacker() {
    // Built on the first call and shared by every Probe afterwards, so the loads in the tests and
    // in the map go through the same elements.
    static Reference<IPacker> packer;
    if (!packer) {
        Probe probe;
        member fields[] = {memberAt(probe, &probe.name, mbr_type_string()),
                           memberAt(probe, &probe.number, mbr_type_generic(4)),
                           memberAt(probe, &probe.network.address, mbr_type_generic(4)),
                           memberAt(probe, &probe.network.mask, mbr_type_generic(4))};
        packer = createPacker();
        packer->add(10, createStringElement(fields[0], NAME_KEY));
        packer->add(11, createU32Element(fields[1], VALUE_KEY));
        packer->add(12, createU32Element(fields[2], ADDRESS_KEY));
        packer->add(13, createU32Element(fields[3], MASK_KEY));
        // Each member is destroyed once all four elements have been created from it.
        for (member& m : fields)
            destroy(m);
    }
    return packer;
}

void* makeProbe(kx::message const&) {
    // The map receives the IObject base as a void*, which is the same base the offsets in memberAt
    // are measured from.
    return static_cast<IObject*>(new Probe);
}

unsigned int v4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    // The first octet goes in the lowest byte: v4(10, 1, 0, 0) is 0x0000010A. d is widened before
    // the shift so that an octet of 128 or more is not shifted into the sign bit of an int.
    return a | b << 8 | c << 16 | static_cast<unsigned int>(d) << 24;
}

kx::message probeRecord(unsigned int number, char const* name, unsigned int address,
                        unsigned int mask) {
    // record supplies the name and number; the address and mask are added under the keys the
    // packer reads.
    kx::message m = record(name, number);
    m.setU32(ADDRESS_KEY, address);
    m.setU32(MASK_KEY, mask);
    return m;
}

struct Binding : IMessageBinding {
    // Writes the pointed-to value as a U32 under a fixed key. It is handed to the factories in the
    // cases named "with a query".
    void writeField(kx::message& message, void const* value) override {
        message.setU32(kx::u32_id(0x08000001u), *static_cast<unsigned int const*>(value));
    }
};

struct Case {
    std::string name;
    Reference<IFilterFactory> factory;
    unsigned int op;
    char const* text;
};

// One case per filter factory, each over its own Probe field.
std::vector<Case> everyFactory() {
    // The entry {0, nullptr} ends the table. "five" maps to 5, so the number and enumeration cases
    // select the record numbered 5 and not the one numbered 6.
    static MapEntry const table[] = {{3, "three"}, {5, "five"}, {0, nullptr}};
    Reference<IEnum> names(createEnum(table));
    Reference<Binding> binding(new Binding);
    member number = fieldOf(&Probe::number), name = fieldOf(&Probe::name);
    member element;
    // A member at offset 0 with no type, used by the inner factories of the array and alternatives
    // cases.
    init(element, 0, nullptr);
    vector<member> altMembers(1, number);
    vector<Reference<IConvertor>> altConvertors(1, Reference<IConvertor>(numberConvertor(0, ~0u)));
    vector<Reference<IFilterFactory>> altFactories(
        1, Reference<IFilterFactory>(numberFilterFactory(element, 10, nullptr)));
    std::vector<Case> cases = {
        {"number", numberFilterFactory(number, 10, names), FILTER_IS, "five"},
        {"integer", integerFilterFactory(fieldOf(&Probe::integer)), FILTER_LESS, "0"},
        {"big number", bigNumberFilterFactory(fieldOf(&Probe::big)), FILTER_IS, "7"},
        {"range", rangeFilterFactory(fieldOf(&Probe::range)), FILTER_CONTAINS, "5"},
        {"signed range", signedRangeFilterFactory(fieldOf(&Probe::signedRange)), FILTER_CONTAINS,
         "-5"},
        {"fixed point", fixedPointFilterFactory(fieldOf(&Probe::integer), 100), FILTER_LESS, "0"},
        {"interval", timeIntervalFilterFactory(number, 1), FILTER_GREATER, "4"},
        {"age", ageFilterFactory(number), FILTER_GREATER_OR_EQUAL, "0"},
        {"string", stringFilterFactory(name, nullptr), FILTER_CONTAINS, "e"},
        {"converted string",
         convertedStringFilterFactory(number, radixNumberConvertor(16, 0, ~0u, 0, 0), nullptr),
         FILTER_IS, "a"},
        {"enumeration", enumFilterFactory(number, names), FILTER_IS, "five"},
        {"set", setFilterFactory(number, names), FILTER_CONTAINS, "three"},
        {"bool", boolFilterFactory(fieldOf(&Probe::flag), false), FILTER_IS, "yes"},
        {"flag", flagFilterFactory(number, 5), FILTER_IS, "yes"},
        {"ipv4 address", ipAddressFilterFactory(number), FILTER_IN, "5.0.0.0/8"},
        {"ipv6 address", ipv6AddressFilterFactory(fieldOf(&Probe::address6)), FILTER_IN, "::/0"},
        {"network with a query", networkFilterFactory(fieldOf(&Probe::network), binding), FILTER_IN,
         "10.0.0.0/8"},
        {"network", networkFilterFactory(fieldOf(&Probe::network), nullptr), FILTER_IS,
         "10.0.0.0/8"},
        {"ipv6 network with a query", ipv6NetworkFilterFactory(fieldOf(&Probe::network6), binding),
         FILTER_IN, "::/0"},
        {"ipv6 network", ipv6NetworkFilterFactory(fieldOf(&Probe::network6), nullptr), FILTER_IN,
         "::/0"},
        {"ip range", ipRangeFilterFactory(fieldOf(&Probe::ipRange)), FILTER_IN, "0.0.0.0/0"},
        {"mac", macAddressFilterFactory(fieldOf(&Probe::mac)), FILTER_IN, ""},
        {"optional",
         optionalFilterFactory(fieldOf(&Probe::present), numberFilterFactory(number, 10, nullptr)),
         FILTER_IS, "5"},
        {"double field", doubleFieldFilterFactory(number, numberFilterFactory(number, 10, nullptr)),
         FILTER_GREATER, "4"},
        {"array",
         arrayFilterFactory(fieldOf(&Probe::numbers), arrayAccessor(0),
                            numberFilterFactory(element, 10, nullptr)),
         FILTER_CONTAINS_NOT, "5"},
        {"alternatives", altFilterFactory(altMembers, altConvertors, altFactories), FILTER_IS, "5"},
        {"alternatives by selector",
         altSelectFilterFactory(number, altFactories, vector<unsigned int>(1, 5)), FILTER_IS, "5"},
        {"address with a query",
         addressFilterFactory(fieldOf(&Probe::address), binding,
                              addressConvertor(ADDRESS_IPV4 | ADDRESS_PREFIX, nullptr, nullptr),
                              nullptr, nullptr),
         FILTER_IN, "0.0.0.0/0"},
    };
    // The factories in the cases have already been built from these members when they are
    // destroyed here.
    destroy(number);
    destroy(name);
    destroy(element);
    destroy(altMembers[0]);
    return cases;
}

class MapFilterTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The device handler must exist before the map is created and opened on PATH.
        device = new TableHandler(TABLE);
        events = new EventLog;
        map = createObjectMap(makeProbe, PATH, true, 0);
        map->open(false);
        map->addListener(events);
        settle();
    }
    void TearDown() override {
        // The map is released before the device handler it sends its requests to.
        map = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    // The condition messages of the last subscription.
    std::vector<std::vector<unsigned char>> subscribedFilters() {
        kx::message subscribe;
        // Only the last subscribe request counts. If none was sent, the default message is used
        // and the result is empty.
        for (kx::message const& r : device->requests)
            if (r.getU32(kx::SYS_CMD, 0) == kx::CMD_SUBSCRIBE)
                subscribe = r;
        std::vector<std::vector<unsigned char>> out;
        for (vector<unsigned char> const& b : subscribe.getMessageArray(kx::STD_FILTERS))
            out.push_back(std::vector<unsigned char>(b.begin(), b.end()));
        return out;
    }
    // Adds the record on the device; the map hears of it by notification.
    bool keepsNotified(kx::message r) {
        // The record is added on the device only; the map learns of it solely through the
        // notification that settle delivers.
        unsigned int id = device->addObject(r);
        settle();
        return map->find(id) != nullptr;
    }

    Reference<TableHandler> device;
    Reference<EventLog> events;
    Reference<ObjectMap> map;
};

TEST_F(MapFilterTest, EveryFactorysFilterGoesThroughTheOneInterface) {
    // Counts the filters that answer DEVICE_QUERY_ID; the final check expects exactly four.
    unsigned int queries = 0;
    for (Case const& c : everyFactory()) {
        SCOPED_TRACE(c.name);
        Reference<IRowFilter> filter = c.factory->makeFilter(c.op, c.text);
        ASSERT_TRUE(filter);
        vector<IBase*> items(1, filter.get());
        map->setFilters(items);
        settle();
        IRowFilter* withQuery = static_cast<IRowFilter*>(filter->cast(DEVICE_QUERY_ID));
        if (withQuery) {
            ++queries;
            EXPECT_EQ(filter.get(), withQuery);
            // The subscription carries exactly one condition, and its bytes are the filter's own
            // query.
            EXPECT_EQ(std::vector<std::vector<unsigned char>>(1, bytesOf(filter->query())),
                      subscribedFilters());
        } else {
            EXPECT_TRUE(subscribedFilters().empty()) << "a filter without query is skipped";
        }
        for (unsigned int number : {5u, 6u}) {
            kx::message r = probeRecord(number, "ether", v4(10, 1, 0, 0), v4(255, 255, 0, 0));
            Probe probe;
            // The expected result is computed by loading the record into a standalone probe
            // through the same packer the map uses.
            probe.getPacker()->load(r, static_cast<IObject*>(&probe));
            bool passes = filter->matches(static_cast<IObject*>(&probe));
            // A filter without a query does not limit the map. For example, "number IS five"
            // rejects 6, yet the map keeps both records.
            EXPECT_EQ(!withQuery || passes, keepsNotified(r)) << number;
        }
    }
    EXPECT_EQ(4u, queries) << "both IPv4 network filters, the bound IPv6 one and the address one";
}

TEST_F(MapFilterTest, ANetworkFilterKeepsOnlyNotifiedObjectsInside) {
    Reference<Binding> binding(new Binding);
    member network = fieldOf(&Probe::network);
    Reference<IFilterFactory> factory(networkFilterFactory(network, binding));
    // Destroyed only after the factory has been built from it.
    destroy(network);
    Reference<IRowFilter> in = factory->makeFilter(FILTER_IN, "10.0.0.0/8");
    Reference<EventLog> notAFilter(new EventLog);
    vector<IBase*> items;
    // An EventLog does not answer DEVICE_QUERY_ID, so only the network filter reaches the
    // subscription.
    items.push_back(notAFilter.get()); // skipped
    items.push_back(in.get());
    map->setFilters(items);
    settle();
    std::vector<std::vector<unsigned char>> sent = subscribedFilters();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(bytesOf(in->query()), sent[0]);
    // The query carries the operator 6; the default of 99 would show up if the key were missing.
    EXPECT_EQ(6u, in->query().getU32(FILTER_QUERY_OPERATOR, 99));

    EXPECT_TRUE(keepsNotified(probeRecord(1, "a", v4(10, 1, 0, 0), v4(255, 255, 0, 0))));
    EXPECT_FALSE(keepsNotified(probeRecord(2, "b", v4(11, 0, 0, 0), v4(255, 0, 0, 0))));
    EXPECT_FALSE(keepsNotified(probeRecord(3, "c", v4(10, 0, 0, 0), v4(254, 0, 0, 0))));

    // A held object that leaves the network leaves the map.
    kx::message inside = probeRecord(4, "d", v4(10, 9, 9, 9), 0xFFFFFFFFu);
    unsigned int id = device->addObject(inside);
    settle();
    ASSERT_TRUE(map->find(id));
    // Clears the events logged so far, so the count below covers only the move.
    events->take();
    kx::message moved = probeRecord(4, "d", v4(12, 0, 0, 1), 0xFFFFFFFFu);
    device->setObject(id, moved);
    settle();
    EXPECT_EQ(nullptr, map->find(id));
    EXPECT_EQ(1u, events->count(CONTAINER_REMOVED));

    map->setFilters(vector<IBase*>());
    settle();
    EXPECT_TRUE(subscribedFilters().empty());
    EXPECT_TRUE(keepsNotified(probeRecord(5, "e", v4(11, 0, 0, 0), 0xFFFFFFFFu)));
}

} // namespace
