// The connect window's list types against their handlers' messages: each
// field read under its key and written back, the lists' permissions, the
// columns each table gets, the value filters that start on "all", and the
// Active test of the Pelux list.
#include "app/connect_lists.h"

#include "data/object_map.h"
#include "data/packer.h"
#include "gen/container_map.h"
#include "gen/predicate.h"
#include "objwin/quiet_table_pane.h"
#include "gen/slot.h"
#include "gen/slot_ref.h"
#include "objwin/table_pane_filter.h"
#include "uik/enumeration.h"
#include "widgets/table_column.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Copies by the stored size, so the result matches the program string's length.
std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

// A type with its list; the list goes before the type.
struct List {
    // The type is owned here and makes the list. In the destructor, the held records go first,
    // then the list is closed and released while the type still exists. Members are destroyed in
    // reverse order, so the type goes last.
    explicit List(CMap* made) : type(made), list(made->createContainer()) {}
    ~List() {
        held.clear();
        list->close();
        list = nullptr;
    }
    // A record of the list read from the message as the list reads one
    // (not added to it).
    IObject* record(kx::message const& m, unsigned int id = 1) {
        // A record is made and filled by the list's own packer, the same way a record read from a
        // handler is. It is kept in `held` so it outlives the test body, without being added to
        // the list.
        IObject* object = list->createObject(m, id);
        list->getPacker()->load(m, object);
        held.push_back(Reference<IObject>(object));
        return object;
    }
    // A slot name that the type does not have fails the test and yields an empty string.
    std::string field(IObject* object, char const* slot) {
        Slot* s = type->slot(slot);
        EXPECT_NE(nullptr, s) << slot;
        return s ? text(s->toString(CType::recordOf(object))) : std::string();
    }
    std::unique_ptr<CMap> type;
    Reference<ObjectMap> list;
    vector<Reference<IObject>> held;
};

// Every field of a saved device is set to a distinct value, so each slot's reading shows which key
// it was read from.
kx::message savedDevice() {
    kx::message m;
    m.setString(kx::string_id(0x20000001), "10.0.0.1");
    m.setString(kx::string_id(0x20000002), "admin");
    m.setString(kx::string_id(0x20000003), "secret");
    m.setString(kx::string_id(0x20000004), "rack 2");
    m.setString(kx::string_id(0x20000006), "s1");
    m.setString(kx::string_id(0x20000008), "lab");
    m.setU32(kx::u32_id(0x08000009), 3);
    m.setString(kx::string_id(0x2000000b), "10.0.0.9");
    m.setBool(kx::bool_id(0x00000007), true);
    m.setBool(kx::bool_id(0x0000000a), true);
    return m;
}

// Reading checks the shown slots. Writing the record back with save must restore values under the
// same keys, including the number and the two flags that no slot here shows.
TEST(ConnectLists, SavedDeviceFieldsTravelUnderTheirKeys) {
    List managed(createManagedType());
    ASSERT_FALSE(managed.type->refused());
    IObject* device = managed.record(savedDevice());
    struct Case {
        char const* slot;
        char const* shown;
    };
    Case const cases[] = {{"Address", "10.0.0.1"},    {"User", "admin"}, {"Password", "secret"},
                          {"Note", "rack 2"},         {"Session", "s1"}, {"Group", "lab"},
                          {"Pelux Agent", "10.0.0.9"}};
    for (Case const& c : cases)
        EXPECT_EQ(c.shown, managed.field(device, c.slot)) << c.slot;
    EXPECT_EQ("10.0.0.1", text(device->toString())); // named by its address

    kx::message back;
    managed.list->save(back, device);
    EXPECT_EQ("lab", text(back.getString(kx::string_id(0x20000008))));
    EXPECT_EQ("secret", text(back.getString(kx::string_id(0x20000003))));
    EXPECT_EQ(3u, back.getU32(kx::u32_id(0x08000009)));
    EXPECT_TRUE(back.getBool(kx::bool_id(0x00000007)));
    EXPECT_TRUE(back.getBool(kx::bool_id(0x0000000a)));
}

// Both types name a record by its name field. createRecordNames then lists the record under the
// local id it was added with, 7, which is how the combo boxes see it.
TEST(ConnectLists, GroupsAndSessionsAreNamedByTheirNames) {
    for (CMap* made : {createGroupType(), createSessionType()}) {
        List names(made);
        kx::message m;
        m.setString(kx::string_id(0x20fe0010), "lab");
        IObject* group = names.record(m, NO_OBJECT_ID);
        EXPECT_EQ("lab", text(group->toString()));
        names.list->addLocal(7, group);
        Reference<IEnum> listed(createRecordNames(names.list));
        string name;
        ASSERT_TRUE(listed->getName(7, &name));
        EXPECT_EQ("lab", text(name)); // the combo boxes list the bare name
    }
}

// None of the lists allows adding. Only the saved-device list allows removing and is not
// read-only.
TEST(ConnectLists, OnlySavedDevicesAreWritable) {
    struct Case {
        CMap* type;
        bool add, remove, readOnly;
    };
    Case const cases[] = {{createManagedType(), false, true, false},
                          {createGroupType(), false, false, true},
                          {createSessionType(), false, false, true},
                          {createNeighbourType(), false, false, true},
                          {createPeluxNeighbourType(), false, false, true}};
    for (Case const& c : cases) {
        List list(c.type);
        // The case's index, found by pointer subtraction, to label failures.
        unsigned int at = static_cast<unsigned int>(&c - cases);
        EXPECT_FALSE(list.type->refused()) << at; // every slot resolved
        EXPECT_EQ(c.add, list.list->isAddEnabled()) << at;
        EXPECT_EQ(c.remove, list.list->isRemoveEnabled()) << at;
        EXPECT_EQ(c.readOnly, list.list->isReadOnly()) << at;
    }
}

// What a table is given: its columns and its value filter.
class RecordingPane : public QuietTablePane {
public:
    void addColumn(IColumn* column, string const& title, unsigned int width, string const&,
                   bool visible, IFilterFactory*) override {
        Reference<IColumn> hold(column);
        columns += text(title) + ":" + std::to_string(width) + (visible ? "" : "-") + " ";
    }
    void setFilter(ITableFilter* hooks, IEnum* choices) override {
        filter = hooks;
        values = choices;
    }
    std::string columns;
    Reference<ITableFilter> filter;
    Reference<IEnum> values;
};

// Columns are compared as a prefix, since find must return 0. The neighbour case ends at "Type:",
// so its width and anything after it are not fixed here. Saved devices and neighbours get a
// filter, while the other neighbour list gets none.
TEST(ConnectLists, TablesGetTheirColumnsAndAFilterStartingOnAll) {
    struct Case {
        CMap* type;
        char const* columns;
        bool filtered;
    };
    Case const cases[] = {
        {createManagedType(), "Address:250 User:100 Session:120 Group:80 Pelux Agent:100 Note:200 ",
         true},
        {createNeighbourType(),
         "MAC Address:120 IP Address:120 Identity:100 Version:60 Board:100 Uptime:80 Type:", true},
        {createPeluxNeighbourType(),
         "Address:120 Cost:50 Hops:50 Path:120 L2MTU:60 Identity:80 Version:80 Board:80 ", false}};
    for (Case const& c : cases) {
        List list(c.type);
        RecordingPane pane;
        list.type->addColumns(&pane);
        EXPECT_EQ(0u, pane.columns.find(c.columns)) << pane.columns;
        EXPECT_EQ(c.filtered, pane.filter.get() != nullptr) << c.columns;
        if (!pane.filter)
            continue;
        // The filter starts on its first choice, "all", which keeps a
        // record whose filtered field names nothing.
        vector<unsigned int> choices;
        pane.values->getValues(choices);
        ASSERT_FALSE(choices.empty());
        string first;
        pane.values->getName(choices[0], &first);
        EXPECT_EQ("all", text(first));
        // A record read from an empty message has nothing in the filtered field, yet the first
        // choice still accepts it.
        IObject* bare = list.record(kx::message());
        EXPECT_TRUE(pane.filter->accept(bare, pane.values, choices[0]));
    }
}

// A neighbour whose kind value is 1 shows "IPv6 only". The filter accepts it under choice value 1
// and rejects it under choice value 0.
TEST(ConnectLists, NeighbourTypeFilterKeepsOnlyItsKind) {
    List neighbours(createNeighbourType());
    RecordingPane pane;
    neighbours.type->addColumns(&pane);
    ASSERT_TRUE(pane.filter);
    kx::message heard6;
    heard6.setU32(kx::u32_id(0x08000008), 1);
    IObject* v6 = neighbours.record(heard6);
    EXPECT_EQ("IPv6 only", neighbours.field(v6, "Type"));
    EXPECT_TRUE(pane.filter->accept(v6, pane.values, 1));
    EXPECT_FALSE(pane.filter->accept(v6, pane.values, 0));
}

// Both records come from one message that differs only in a flag, so the Active test can depend on
// nothing else. A 6-byte raw value shows as upper-case hex pairs joined by ':', and path entries
// are joined with ", ".
TEST(ConnectLists, PeluxNeighbourShowsItsPathAndOnlyActiveOnesPass) {
    List pelux(createPeluxNeighbourType());
    vector<vector<unsigned char>> path;
    path.push_back(vector<unsigned char>(6, 0x11));
    path.push_back(vector<unsigned char>(6, 0x22));
    kx::message m;
    m.setRaw(kx::raw_id(0x30000001), vector<unsigned char>(6, 0xAB));
    m.setRawArray(kx::raw_array_id(0xb0000005), path);
    m.setU32(kx::u32_id(0x08000003), 2);
    m.setString(kx::string_id(0x20000006), "core");
    m.setBool(kx::bool_id(0x00000008), true);
    IObject* active = pelux.record(m, 1);
    m.setBool(kx::bool_id(0x00000008), false);
    IObject* idle = pelux.record(m, 2);
    EXPECT_EQ("AB:AB:AB:AB:AB:AB", pelux.field(active, "Address"));
    EXPECT_EQ("11:11:11:11:11:11, 22:22:22:22:22:22", pelux.field(active, "Path"));
    EXPECT_EQ("2", pelux.field(active, "Hops"));
    EXPECT_EQ("core", pelux.field(active, "Identity"));

    // The test object is owned here and deleted at the end of the test.
    std::unique_ptr<Predicate> test(createActiveNeighbourTest());
    EXPECT_TRUE(test->test(active));
    EXPECT_FALSE(test->test(idle));
}

} // namespace

// Each name listed in kSavedDeviceSlots must resolve, on a record read from savedDevice(), both to
// a slot and to a field pointer.
TEST(ConnectLists, EverySavedDeviceSlotNameResolvesOnASavedDevice) {
    List managed(createManagedType());
    IObject* device = managed.record(savedDevice());
    for (char const* name : kSavedDeviceSlots) {
        ASlotRef ref(name);
        EXPECT_NE(nullptr, ref.lookupSlot(device)) << name;
        EXPECT_NE(nullptr, ref.fieldPtr(device)) << name;
    }
}
