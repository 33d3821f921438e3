// The multi-value slots: the fixture's list container over its device state
// (texts, message round trip, copies, values of odd shapes), defaults of
// new records, the descriptor faults that leave a list out, the storage of
// optional lists, bits and tristates over the same words, and the element
// filter of a list column.
#include "base/message.h"
#include "values/accessor.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "views/view.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_multi.h"
#include "fixture_container.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

char const* const LISTS[] = {"Routes",      "Ports",    "Levels",     "DNS",
                             "Port Ranges", "Networks", "Addresses6", "Prefixes",
                             "MAC Filters", "Counters", "Bits",       "Tristate",
                             "Marks",       "Names",    "MACs",       "Servers"};

// One slot made by the keyword factory in a type of its own with a path;
// whole says whether the type realizes without a fault.
struct One {
    explicit One(char const* text, bool whole = true) : parsed(text), type(ctype()) {
        unsigned int const path[] = {0x20, 9, 0xFFFFFFFFu};
        type->setPath(copyPath(path));
        slot = slotFromNode(parsed.node, nullptr);
        EXPECT_NE(slot, nullptr) << text;
        if (slot)
            type->add(*slot);
        EXPECT_EQ(type->realize(), whole) << text;
        object = type->create();
        object->addRef();
    }
    ~One() {
        object->release();
        type->release();
        delete type;
    }
    void* value() { return slot->valueIn(CType::recordOf(object)); }
    kx::message saved() {
        kx::message m;
        object->getPacker()->save(m, object);
        return m;
    }
    Parsed parsed;
    CType* type;
    Slot* slot = nullptr;
    IObject* object = nullptr;
};

std::string textOf(FixtureContainer& c, char const* name, IObject* object) {
    Slot* slot = c.type->slot(name);
    return slot->getConvertor()->toString(c.value(name, object)).c_str();
}

TEST(MultiSlots, FixtureListsShowTravelAndCopy) {
    FixtureContainer c("Lists");
    ASSERT_EQ(c.objects.size(), 2u);
    struct Case {
        char const* slot;
        char const* text;
    } const cases[] = {
        {"Routes", "192.168.1.1 metric 10, 10.0.0.0 metric 20"},
        {"Ports", "22, 443"},
        {"Levels", "1, 2"},
        {"DNS", "8.8.8.8, 8.8.4.4"},
        {"Port Ranges", "1-10, 100-200"},
        {"Networks", "10.0.0.0/8, 172.16.0.0/12"},
        {"Addresses6", "2001:db8::1, fe80::2"},
        {"Prefixes", "2001:db8::/32"},
        {"MAC Filters", "00:01:02:03:04:05/FF:FF:FF:00:00:00"},
        {"Counters", "10000000000, 1"},
        // The bits of the value word; every bit of either word, "!" where
        // only the mask word has it.
        {"Bits", "0, 2"},
        {"Tristate", "0, !1, !2"},
        // The plain values, then the negated ones.
        {"Marks", "3, !7"},
        {"Names", "alpha, beta"},
        {"MACs", "02:00:00:00:00:01, 02:00:00:00:00:02"},
        // Two parallel arrays as one list of pairs.
        {"Servers", "192.168.1.1:53, 192.168.1.2:5353"},
    };
    IObject* back = c.fresh();
    IObject* copy = c.fresh();
    kx::message saved;
    c.objects[0]->getPacker()->save(saved, c.objects[0]);
    back->getPacker()->load(saved, back);
    for (unsigned int i = 0; i < c.type->slotCount(); ++i)
        if (Slot* slot = c.type->slotAt(i))
            slot->copy(CType::recordOf(copy), CType::recordOf(c.objects[0]));
    for (Case const& k : cases) {
        SCOPED_TRACE(k.slot);
        EXPECT_EQ(c.text(k.slot), k.text);
        EXPECT_EQ(textOf(c, k.slot, back), k.text);
        EXPECT_EQ(textOf(c, k.slot, copy), k.text);
    }
    // The tuple writes back the two arrays it reads.
    EXPECT_EQ(saved.countU32Array(kx::u32_array_id(0x18)), 2u);
    back->release();
    copy->release();

    // Device values of odd shapes: unequal parallel arrays, raw values not
    // six bytes, addresses without their prefix lengths.
    EXPECT_EQ(c.text("Port Ranges", 1), "5-0");
    EXPECT_EQ(c.text("MAC Filters", 1), "XX:XX:XX:XX:XX:XX");
    EXPECT_EQ(c.text("MACs", 1), "XX:XX:XX:XX:XX:XX");
    EXPECT_EQ(c.text("Prefixes", 1), "::1, ::2");
    EXPECT_EQ(c.text("Servers", 1), "");
}

TEST(MultiSlots, NewRecordsStartWithTheDefaultCount) {
    FixtureContainer c("Lists");
    IObject* fresh = c.fresh();
    EXPECT_EQ(textOf(c, "Ports", fresh), "80, 80");
    EXPECT_EQ(textOf(c, "Levels", fresh), "");
    fresh->release();
    One none("{type:'multinumber', name:'n', id:'U1', c:[{type:'number', def:5}]}");
    EXPECT_TRUE(static_cast<vector<unsigned int>*>(none.value())->empty());
    One three("{type:'multinumber', name:'n', id:'U1', defsize:3, c:[{type:'number', def:5}]}");
    vector<unsigned int> const& list = *static_cast<vector<unsigned int>*>(three.value());
    EXPECT_EQ(std::vector<unsigned int>(list.begin(), list.end()),
              (std::vector<unsigned int>{5, 5, 5}));
}

// What an object takes counts what its values hold, not the record that
// made it: a list of 4096 defaults comes from a record without values.
TEST(MultiSlots, AnObjectsFootprintCountsWhatItsListsHold) {
    struct Case {
        char const* text;
        unsigned int least; // held beyond the record
    } const cases[] = {
        {"{type:'number', name:'n', id:'u1'}", 0},
        {"{type:'multinumber', name:'n', id:'U1', c:[{type:'number', def:5}]}", 0},
        {"{type:'multinumber', name:'n', id:'U1', defsize:4096, c:[{type:'number'}]}",
         4096 * sizeof(unsigned int)},
    };
    for (Case const& c : cases) {
        One one(c.text);
        unsigned long long record = one.type->recordSize();
        EXPECT_LE(record + c.least, one.object->footprint()) << c.text;
        if (c.least == 0) {
            EXPECT_EQ(record, one.object->footprint()) << c.text;
        }
    }
}

TEST(MultiSlots, ListsThatCannotWorkAreLeftOut) {
    char const* const faulty[] = {
        "{type:'multi', name:'l', id:'M1'}",
        "{type:'multi', name:'l', id:'M1', c:[{type:'cond', name:'k'}]}",
        "{type:'multi', name:'l', c:[{type:'number', id:'u1'}]}",
        "{type:'multinumber', name:'l', c:[{type:'number'}]}",
        "{type:'multinumber', name:'l', id:'u1', c:[{type:'number'}]}",
        "{type:'multinumber', name:'l', id:'U1', defsize:4097, c:[{type:'number'}]}",
        "{type:'multiipaddr', name:'l', id:'S1', c:[{type:'ipaddr'}]}",
        "{type:'multistring', name:'l', id:'S1'}",
        "{type:'multituple', name:'l', c:[{type:'multinumber', id:'U1', c:[{type:'number'}]}]}",
        "{type:'multituple', name:'l', c:[{type:'multinumber', id:'U1', c:[{type:'number'}]},"
        " {type:'number', id:'u2'}]}",
    };
    for (char const* text : faulty) {
        LogCapture log;
        Parsed parsed(text);
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        EXPECT_EQ(slot, nullptr) << text;
        EXPECT_TRUE(log.contains("ASSERT in")) << text;
    }
    // An element whose value is not the list's element refuses the container
    // when the list is laid out; the list is neither shown nor filtered.
    char const* const misfits[] = {
        "{type:'multiip6addr', name:'l', id:'A1', c:[{type:'multiipaddr', id:'U2',"
        " c:[{type:'ipaddr'}]}]}",
        "{type:'multistring', name:'l', id:'S1', c:[{type:'number'}]}",
        "{type:'multiraw', name:'l', id:'R1', c:[{type:'string'}]}",
        "{type:'multinumber', name:'l', id:'U1', c:[{type:'ip6addr'}]}",
        // A range would reach the byte where a tristate list marks negation.
        "{type:'multitristatearray', name:'l', id:'U1', oid:'U2', c:[{type:'numberrange'}]}",
        "{type:'multitristate', name:'l', id:'u1', maskid:'u2', c:[{type:'numberrange'}]}",
    };
    for (char const* text : misfits) {
        LogCapture log;
        One one(text, false);
        EXPECT_TRUE(log.contains("element does not fit its list")) << text;
        EXPECT_EQ(one.slot->getConvertor(), nullptr) << text;
        EXPECT_EQ(one.slot->createView(CType::recordOf(one.object), false), nullptr) << text;
    }
    // A builder's list without element or accessor is refused by the type.
    LogCapture log;
    std::unique_ptr<CType> type(ctype());
    type->add(*smulti("bare"));
    type->realize();
    EXPECT_TRUE(log.contains("multi <bare> without element"));
    type->release();
}

TEST(MultiSlots, OptionalListsAndTheirPresence) {
    // The address list stores plainly whatever "optid" says; the number
    // list with "optid" writes the presence bool.
    One addresses("{type:'multiipaddr', name:'l', id:'U4', optid:'b5', c:[{type:'ipaddr'}]}");
    kx::message a = addresses.saved();
    EXPECT_TRUE(a.hasArray(kx::u32_array_id(4)));
    EXPECT_FALSE(a.hasBool(kx::bool_id(5)));
    One numbers("{type:'multinumber', name:'l', id:'U4', optid:'b5', c:[{type:'number'}]}");
    kx::message n = numbers.saved();
    EXPECT_TRUE(n.hasBool(kx::bool_id(5)));
    EXPECT_FALSE(n.getBool(kx::bool_id(5), true));

    // Of "optid" and "opt" the later one decides whether the list is optional:
    // an optional list without presence key is cleared by its absence.
    struct Case {
        char const* text;
        bool cleared;
    } const cases[] = {
        {"{type:'multistring', name:'l', id:'S1', opt:1, c:[{type:'string'}]}", true},
        {"{type:'multistring', name:'l', id:'S1', opt:0, c:[{type:'string'}]}", false},
        {"{type:'multistring', name:'l', id:'S1', optid:'b2', opt:0, c:[{type:'string'}]}", false},
        {"{type:'multi', name:'l', id:'M1', opt:1, c:[{type:'number', id:'u1'}]}", true},
        {"{type:'multi', name:'l', id:'M1', c:[{type:'number', id:'u1'}]}", false},
    };
    for (Case const& k : cases) {
        One one(k.text);
        IAccessor* accessor = one.slot->accessor();
        ASSERT_NE(accessor, nullptr) << k.text;
        ScratchElement element(accessor);
        accessor->append(one.value(), element.get());
        one.object->getPacker()->load(kx::message(), one.object);
        EXPECT_EQ(accessor->count(one.value()) == 0, k.cleared) << k.text;
    }
}

TEST(MultiSlots, GenericListWritesOnlyWritableMembers) {
    One list("{type:'multi', name:'l', id:'M1', c:[{type:'tuple', c:[{type:'number', id:'u1'},"
             " {type:'number', id:'u2', ro:1}]}]}");
    kx::message element;
    element.setU32(kx::u32_id(1), 7);
    element.setU32(kx::u32_id(2), 9);
    vector<unsigned char> bytes;
    element.flatten(bytes);
    kx::message in;
    in.editMessageArray(kx::message_array_id(1)).push_back(bytes);
    list.object->getPacker()->load(in, list.object);
    EXPECT_EQ(list.slot->toString(CType::recordOf(list.object)), "7/9");
    kx::message out = list.saved();
    ASSERT_EQ(out.getMessageArrayRef(kx::message_array_id(1)).size(), 1u);
    kx::message written(out.getMessageArrayRef(kx::message_array_id(1))[0]);
    EXPECT_EQ(written.getU32(kx::u32_id(1), 0), 7u);
    EXPECT_FALSE(written.hasU32(kx::u32_id(2)));
}

TEST(MultiSlots, BitsAndTristatesReadTheSameWords) {
    One bits("{type:'multibits', name:'l', id:'u1', maskid:'u2', c:[{type:'number'}]}");
    One tri("{type:'multitristate', name:'l', id:'u1', maskid:'u2', c:[{type:'number'}]}");
    kx::message in;
    in.setU32(kx::u32_id(1), 0x5);
    in.setU32(kx::u32_id(2), 0x6);
    for (One* one : {&bits, &tri})
        one->object->getPacker()->load(in, one->object);
    EXPECT_EQ(bits.slot->toString(CType::recordOf(bits.object)), "0, 2");
    IAccessor* accessor = tri.slot->accessor();
    ScratchElement entry(accessor);
    std::vector<std::pair<unsigned int, bool>> entries;
    for (unsigned int i = 0; i < accessor->count(tri.value()); ++i) {
        accessor->get(tri.value(), i, entry.get());
        TristateEntry const& e = *static_cast<TristateEntry*>(entry.get());
        entries.push_back({e.bit, e.negated});
    }
    using E = std::pair<unsigned int, bool>;
    EXPECT_EQ(entries, (std::vector<E>{{0, false}, {1, true}, {2, false}}));
    kx::message out = tri.saved();
    EXPECT_EQ(out.getU32(kx::u32_id(1), 0), 0x5u);
    EXPECT_EQ(out.getU32(kx::u32_id(2), 0), 0x6u);
}

// A tristate is the natural element of a tristate list: its mark is the
// byte where the list keeps negation, so both lists keep their fields.
TEST(MultiSlots, TristateElementsMarkInTheListsOwnByte) {
    struct Case {
        char const* text;
        bool arrays; // the list's keys are number arrays, else numbers
    } const lists[] = {
        {"{type:'multitristate', name:'l', id:'u1', maskid:'u2', c:[{type:'tristate',"
         " values:{type:'static', map:['a', 'b', 'c']}}]}",
         false},
        {"{type:'multitristatearray', name:'l', id:'U1', oid:'U2', c:[{type:'tristate',"
         " values:{type:'static', map:['a', 'b', 'c']}}]}",
         true},
    };
    for (Case const& c : lists) {
        char const* text = c.text;
        LogCapture log;
        One one(text);
        EXPECT_FALSE(log.contains("ASSERT in")) << text << "\n" << log.text();
        kx::message in;
        in.setU32(kx::u32_id(1), 0x5);
        in.setU32(kx::u32_id(2), 0x6);
        vector<unsigned int> values;
        values.push_back(1);
        values.push_back(2);
        in.setU32Array(kx::u32_array_id(1), values);
        vector<unsigned int> negated;
        negated.push_back(2);
        in.setU32Array(kx::u32_array_id(2), negated);
        one.object->getPacker()->load(in, one.object);
        IConvertor* conv = one.slot->getConvertor();
        ASSERT_NE(conv, nullptr) << text;
        EXPECT_NE(std::string(conv->toString(one.value()).c_str()).find("!"), std::string::npos)
            << text << ": " << conv->toString(one.value()).c_str();
        Reference<IView> view(one.slot->createView(CType::recordOf(one.object), false));
        EXPECT_NE(view, nullptr) << text;
        kx::message out = one.saved();
        for (unsigned int key : {1u, 2u}) {
            if (!c.arrays) {
                EXPECT_EQ(out.getU32(kx::u32_id(key), 0), in.getU32(kx::u32_id(key), 0)) << text;
                continue;
            }
            vector<unsigned int> sent = out.getU32Array(kx::u32_array_id(key));
            vector<unsigned int> read = in.getU32Array(kx::u32_array_id(key));
            EXPECT_EQ(std::vector<unsigned int>(sent.begin(), sent.end()),
                      std::vector<unsigned int>(read.begin(), read.end()))
                << text;
        }
    }
}

TEST(MultiSlots, ElementFilterMatchesAnyElement) {
    FixtureContainer c("Lists");
    IFilterFactory* factory = c.type->slot("DNS")->getFilterFactory();
    ASSERT_NE(factory, nullptr);
    Reference<IRowFilter> filter(factory->makeFilter(FILTER_CONTAINS, "8.8.4.4"));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->matches(CType::recordOf(c.objects[0])));
    EXPECT_FALSE(filter->matches(CType::recordOf(c.objects[1])));
    // A list whose element makes no filter makes none.
    EXPECT_EQ(c.type->slot("Routes")->getFilterFactory(), nullptr);
}

} // namespace
