// Enumeration holders: the lists the fixed kinds offer when read from
// descriptor text, the factory's faults and nesting bound, device-table
// holders over a shared map that comes, changes and filters, and the
// per-object lists (offset, slot, filter, remap and query) over a small
// descriptor type in a fake form pane.
#include "data/model_test_util.h"
#include "model_helpers.h"
#include "number_view.h"

#include "data/map_registry.h"
#include "data/object_map.h"
#include "gen/ctype.h"
#include "gen/enum_holder.h"
#include "gen/jsparser.h"
#include "objwin/object_pane.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Copies the library string into a std::string by pointer and size, so gtest can compare and print
// it; the copy takes all size() bytes, not just those before a zero byte.
std::string str(string const& s) {
    return std::string(s.c_str(), s.size());
}

// "value:name" of each offered value, blank-separated.
std::string describe(IEnum* list) {
    // A missing list prints "(none)" and an empty one prints "". The case tables rely on this to
    // tell a holder that gives no list from one whose list has no values.
    if (!list)
        return "(none)";
    // The vector starts empty because getValues appends to what it is given (the slot-list test
    // shows {99} kept in front), so the output holds only this list's values.
    vector<unsigned int> values;
    list->getValues(values);
    std::string out;
    for (unsigned int value : values) {
        string name;
        // A value the list cannot name prints "?". For example, a slot list with values
        // {4,8,15,8,16} and names {four,eight,fifteen} ends in "16:?".
        bool known = list->getName(value, &name);
        // The blank goes only between entries, so values 0 and 1 named a and b give "0:a 1:b" with
        // no blank before or after.
        out += (out.empty() ? "" : " ") + std::to_string(value) + ":" +
               (known ? str(name) : std::string("?"));
    }
    return out;
}

// Parses the text and hands whatever enumFromNode returns to a unique_ptr. A faulty node gives an
// empty pointer, which callers test with ASSERT_TRUE or EXPECT_FALSE. The parsed node goes out of
// scope on return, so every test uses the holder only after its node is gone.
std::unique_ptr<CEnum> holderOf(std::string const& text) {
    Parsed parsed(text);
    return std::unique_ptr<CEnum>(enumFromNode(parsed.node));
}

// Counts the events a list's change source fires.
class EventCount : public EventListener {
public:
    // Counts each event and keeps the type of the last one. lastType stays -1 until the first
    // event arrives. Each event is read through asEnumEvent, so this listener is meant only for an
    // enum list's change source.
    void onEvent(IBase* event) override {
        ++count;
        lastType = asEnumEvent(event)->getType();
    }
    int count = 0;
    int lastType = -1;
};

// Answers view lookups from the views map by slot name and keeps the record pointer it was asked
// with, so a test can check which object a holder passed (the filter test expects the object
// itself). A name with no view gives null, which the holders log as "unknown view <name>".
class FakePane : public IObjectPane {
public:
    IView* lookupView(char const* slotName, void* record) override {
        lastRecord = record;
        auto it = views.find(slotName);
        return it == views.end() ? nullptr : it->second.get();
    }
    // Makes or replaces the view for that name. The map keeps a Reference to it, so the raw
    // pointer returned stays usable for as long as the pane lives.
    NumberView* view(char const* name, unsigned int value) {
        views[name] = new NumberView(value);
        return views[name].get();
    }
    std::map<std::string, Reference<NumberView>> views;
    void* lastRecord = nullptr;
};

} // namespace

// --- fixed kinds from descriptor text ---

TEST(EnumHolders, FixedKindsOfferTheirLists) {
    // Each case pairs descriptor text with the listing it must give. Points the expectations show:
    // a non-text array member ends the list ("0:a"); an empty name leaves a gap ("3:d") while its
    // position is kept; an object map drops empty names and keeps the written order; a repeated
    // key takes the last map; pair joins its parts, keeping duplicates; defenum puts its default
    // first, with a non-number defid read as 0; per-object kinds asked with no object give what
    // the expected text shows.
    struct Case {
        char const* text;
        char const* offered;
    } const cases[] = {
        {"{type:'static',map:['a','b','c']}", "0:a 1:b 2:c"},
        {"{type:'static',map:['a',5,'c']}", "0:a"},
        {"{type:'static',map:['a','b','','d']}", "0:a 1:b 3:d"},
        {"{type:'static',map:{10:'ten',3:''}}", "10:ten"},
        {"{type:'static',map:{5:'five',1:'one'}}", "5:five 1:one"},
        {"{type:'static',map:['a'],map:['b']}", "0:b"},
        {"{map:['x'],type:'static'}", "0:x"},
        {"{type:'pair',c:[{type:'static',map:['a','b']},{type:'static',map:{1:'x',7:'y'}}]}",
         "0:a 1:b 1:b 7:y"},
        {"{type:'pair',c:[{type:'static',map:['a']}]}", "0:a"},
        {"{type:'defenum',values:{type:'static',map:['a','b']},defid:9,defname:'none'}",
         "9:none 0:a 1:b"},
        {"{type:'defenum',defid:'x',defname:'d'}", "0:d"},
        {"{type:'queryenum',path:[1],cmd:3}", ""},
        {"{type:'offsetenum',slot:'o',values:{type:'static',map:['p']}}", "0:p"},
        {"{type:'enumfilter',values:{type:'static',map:['p']}}", "(none)"},
        {"{type:'slotenum',values:'v',names:'n'}", "(none)"},
        {"{type:'remapenum',master:'m',path:[1],values:{type:'static',map:['p']}}", "(none)"},
    };
    // The loop runs every case, and the "<< c.text" on each check names the failing descriptor.
    for (Case const& c : cases) {
        std::unique_ptr<CEnum> holder = holderOf(c.text);
        // ASSERT stops the whole test at the first case that gives no holder, since the checks
        // below would dereference it.
        ASSERT_TRUE(holder) << c.text;
        EXPECT_EQ(describe(holder->getEnum()), c.offered) << c.text;
        // Without a per-object list of its own, a form gets the shared one.
        bool perObject = strstr(c.text, "query") || strstr(c.text, "defenum") ||
                         strstr(c.text, "offset") || strstr(c.text, "filter") ||
                         strstr(c.text, "slotenum") || strstr(c.text, "remap");
        // The kind is found by substring, so "filter" matches enumfilter and "query" matches
        // queryenum. Only static and pair are left, and for these the form's call must return the
        // very same cached pointer as the plain one.
        if (!perObject) {
            EXPECT_EQ(holder->getEnum(nullptr, nullptr), holder->getEnum()) << c.text;
        }
    }
    // A left-out empty name still answers its position.
    std::unique_ptr<CEnum> gap = holderOf("{type:'static',map:['a','b','','d']}");
    // The name starts as "x", so the check below shows that getName wrote the empty name over it
    // rather than leaving the string untouched.
    string name = "x";
    EXPECT_TRUE(gap->getEnum()->getName(2, &name));
    EXPECT_EQ(str(name), "");
    // The query list without an object names any value by its decimal text.
    std::unique_ptr<CEnum> query = holderOf("{type:'queryenum'}");
    // 4294967295u is the largest unsigned 32-bit value. Its expected name is the unsigned decimal
    // text, not a negative number.
    EXPECT_TRUE(query->getEnum()->getName(4294967295u, &name));
    EXPECT_EQ(str(name), "4294967295");
}

TEST(EnumHolders, CodeBuiltHoldersCopyWhatTheyAreGiven) {
    // a is a writable array that is changed after cenum runs, and names ends with the nullptr
    // marker. The listing still reads "alpha", so the holder kept its own copy of the text.
    char a[] = "alpha";
    char const* names[] = {a, "beta", nullptr};
    std::unique_ptr<CEnum> list(cenum(names));
    a[0] = 'A';
    EXPECT_EQ(describe(list->getEnum()), "0:alpha 1:beta");
    char n[] = "ten";
    // The entry list ends with {0, nullptr}. Changing n afterwards checks that the map form also
    // copies its names.
    MapEntry entries[] = {{10, n}, {20, "twenty"}, {0, nullptr}};
    std::unique_ptr<CEnum> map(cenum(entries));
    n[0] = 'T';
    EXPECT_EQ(describe(map->getEnum()), "10:ten 20:twenty");
    // The cached list is kept until the owner drops it.
    IEnum* first = map->getEnum();
    EXPECT_EQ(map->getEnum(), first);
    // held keeps the first list alive across dropEnum. Without it, the new list could be given the
    // freed address, and the inequality check below could fail even though a new list was made.
    Reference<IEnum> held(first);
    map->dropEnum();
    EXPECT_NE(map->getEnum(), first);
}

// Each case's log text must match exactly, newline included. The log distinguishes a node without
// a usable type, an unknown kind name (matched case-sensitively, with no prefix match), and a
// static kind with no usable map.
TEST(EnumHolders, FaultyNodesAreLoggedAndGiveNoHolder) {
    struct Case {
        char const* text;
        char const* log;
    } const cases[] = {
        {"{map:['a']}", "node without type\n"},
        {"{type:5}", "node without type\n"},
        {"{type:'statics',map:[]}", "unknown enum statics\n"},
        {"{type:'stat'}", "unknown enum stat\n"},
        {"{type:'Static',map:[]}", "unknown enum Static\n"},
        {"{type:'static'}", "bad static map\n"},
        {"{type:'static',map:'a'}", "bad static map\n"},
        {"{type:'pair',c:[{type:'static',map:['a']},{type:'nope'}]}", "unknown enum nope\n"},
    };
    // A fresh capture per case keeps one case's log out of the next case's comparison.
    for (Case const& c : cases) {
        LogCapture log;
        std::unique_ptr<CEnum> holder = holderOf(c.text);
        EXPECT_EQ(log.text(), c.log) << c.text;
        // For the pair case only the log is checked: whether a holder comes back for a pair with a
        // bad member is left open.
        if (!strstr(c.text, "pair")) {
            EXPECT_FALSE(holder) << c.text;
        }
    }
    // A member whose name is not a text is left out with the assertion line.
    LogCapture log;
    // Key 2 maps to a number, so it is dropped while 1 and 4 are kept. The same read logs an
    // assertion line.
    std::unique_ptr<CEnum> odd = holderOf("{type:'static',map:{1:'a',2:3,4:'d'}}");
    EXPECT_EQ(describe(odd->getEnum()), "1:a 4:d");
    // rfind with start position 0 can only match at the very start, so this checks that the log
    // begins with the assertion prefix.
    EXPECT_EQ(log.text().rfind("ASSERT in gen/enum_reader.cpp:", 0), 0u) << log.text();
}

TEST(EnumHolders, NestingDeeperThan32IsRefusedWhole) {
    // Wraps the static list in levels-1 defenum nodes, each with defid equal to its loop index.
    // For example, nested(3) is a defenum with defid 2 over a defenum with defid 1 over ['x'].
    auto nested = [](int levels) {
        std::string text = "{type:'static',map:['x']}";
        for (int i = 1; i < levels; ++i)
            text = "{type:'defenum',defid:" + std::to_string(i) + ",values:" + text + "}";
        return text;
    };
    // Thirty-two levels are accepted: 31 defaults plus 'x' give 32 values.
    std::unique_ptr<CEnum> deepest = holderOf(nested(32));
    ASSERT_TRUE(deepest);
    vector<unsigned int> values;
    deepest->getEnum()->getValues(values);
    EXPECT_EQ(values.size(), 32u);
    LogCapture log;
    // At 33 levels, the factory gives no holder at all, not a list cut short at the limit.
    EXPECT_FALSE(holderOf(nested(33)));
    EXPECT_TRUE(log.contains("enum nested deeper than 32\n")) << log.text();
    // A far deeper text is refused in the same way, so reading stops at the bound instead of
    // descending all 300 levels.
    EXPECT_FALSE(holderOf(nested(300)));
}

// --- device tables ---

namespace {

// The table number is the second path word, matching the 12 in the descriptor texts' paths.
// TABLE_PATH ends with the PATH_END marker.
unsigned int const TABLE = 12;
unsigned int const TABLE_PATH[] = {0, TABLE, 1, 2, PATH_END};

// A minimal object with no packer, made by makeNamed for the map that the remap test builds by
// hand.
class Named : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
};

// The message is ignored. The pointer is cast to IObject* before it becomes void*, so readers that
// cast the void* back to IObject* get the right address.
void* makeNamed(kx::message const&) {
    return static_cast<IObject*>(new Named);
}

// Holds for the device records whose value is even.
class EvenValue : public Predicate {
public:
    // PRED_OBJECT makes the holder pass each record's object to test().
    EvenValue() : Predicate(PRED_OBJECT) {}
    // A null value fails. Among the fixture records, eth0 has value 1 and fails, while eth1 has
    // value 2 and passes.
    bool test(void const* value) override {
        return value &&
               maptest::item(static_cast<IObject*>(const_cast<void*>(value)))->value % 2 == 0;
    }
};

class DeviceTables : public maptest::MapTest {
protected:
    // The device serves table 12 with two records, which the listings below show as 1:eth0 and
    // 2:eth1.
    void SetUp() override {
        MapTest::SetUp();
        device = new maptest::TableHandler(TABLE);
        for (kx::message r : {maptest::record("eth0", 1), maptest::record("eth1", 2)})
            device->addObject(r);
    }
    void TearDown() override {
        // The device is released before the base fixture's teardown runs.
        device = nullptr;
        MapTest::TearDown();
    }
    Reference<maptest::TableHandler> device;
};

} // namespace

TEST_F(DeviceTables, LoadTheSharedMapAndFollowIt) {
    // Six path words in the text: the first four name the table.
    std::unique_ptr<CEnum> fromText = holderOf("{type:'dynamic',path:[0,12,1,2,3,4]}");
    // The code-built holder names the same table as the six-word text above, so both must end up
    // reading one map.
    std::unique_ptr<CEnum> fromCode(cenum(TABLE_PATH));
    // PATH_END after two words ends the path, so the trailing 7 is not part of it. This path gets
    // a map of its own, separate from TABLE_PATH's.
    unsigned int twoWords[] = {0, TABLE, PATH_END, 7};
    std::unique_ptr<CEnum> shorter(cenum(twoWords));
    // No map yet: no list, and the question is asked again later.
    EXPECT_EQ(fromText->getEnum(), nullptr);

    // Both maps are made only after the first getEnum returned null. The next getEnum call finds
    // this one, so a holder keeps asking until a map exists.
    Reference<ObjectMap> map(createObjectMap(maptest::makeItem, TABLE_PATH, false, 0));
    Reference<ObjectMap> other(createObjectMap(maptest::makeItem, twoWords, false, 0));
    IEnum* list = fromText->getEnum();
    ASSERT_NE(list, nullptr);
    // Right after the map is found, the list exists but is empty: loading happens later, in
    // settle.
    EXPECT_EQ(describe(list), "") << "loading";
    settle();
    EXPECT_EQ(describe(list), "1:eth0 2:eth1") << "the holder told the map to load";
    // The code-built holder sees the same two records, because it reaches the same map.
    EXPECT_EQ(describe(fromCode->getEnum()), "1:eth0 2:eth1");

    EventCount events;
    // The listener lives on the stack and gets a reference of its own before it is handed to the
    // change source, as each stack listener in these tests does.
    events.addRef();
    list->getChangeSource()->add(&events);
    // The record is added with id 7 and only then named. The listings read the name from the map
    // when they are made, so they show "eth7".
    map->addLocal(7, maptest::item(static_cast<IObject*>(maptest::makeItem(kx::message()))));
    maptest::item(map->find(7))->name = "eth7";
    EXPECT_EQ(describe(fromCode->getEnum()), "1:eth0 2:eth1 7:eth7") << "one map per path";
    ASSERT_NE(shorter->getEnum(), nullptr);
    settle();
    EXPECT_EQ(describe(shorter->getEnum()), "1:eth0 2:eth1") << "the two-word path's own map";
    // Adding id 7 fired exactly one event, of type Added. The shorter path's map, loaded during
    // settle, sent nothing to this listener.
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(events.lastType, IEnumEvent::Added);
    list->getChangeSource()->remove(&events);
    // After the listener is removed, adding id 8 must not reach it.
    map->addLocal(8, maptest::item(static_cast<IObject*>(maptest::makeItem(kx::message()))));
    EXPECT_EQ(events.count, 1) << "no longer watched";
    map->close();
    other->close();
}

TEST_F(DeviceTables, MapReferencesFindTheMapOnceItExistsAndKeepIt) {
    // Before any map exists for the path, the reference gives null.
    ObjectMapRef ref(0, TABLE);
    EXPECT_EQ(ref.getObjectMap(), nullptr);
    ObjectMap* made = createObjectMap(maptest::makeItem, ref.path(), false, 0);
    Reference<ObjectMap> held(made);
    EXPECT_EQ(ref.getObjectMap(), made);
    made->close();
    // The test drops its own reference after closing the map. The reference then still returns the
    // same map, and refCount 1 shows it is now the only holder.
    held = nullptr;
    // The reference still holds the map it found: it cannot dangle.
    EXPECT_EQ(ref.getObjectMap(), made);
    EXPECT_EQ(made->refCount(), 1);
}

TEST_F(DeviceTables, FilteredListsOfferWhatThePredicatePasses) {
    Reference<ObjectMap> map(createObjectMap(maptest::makeItem, TABLE_PATH, false, 0));
    // The filtered holder lists only records that pass EvenValue: 2:eth1 after loading, then
    // 4:eth4 once a record with value 4 is added.
    std::unique_ptr<CEnum> even(cenum(mapfilter{TABLE_PATH, new EvenValue}));
    IEnum* list = even->getEnum();
    settle();
    EXPECT_EQ(describe(list), "2:eth1");
    // A value the predicate dropped cannot be named, and a null name pointer is accepted when only
    // the answer is wanted.
    EXPECT_FALSE(list->getName(1, nullptr)) << "filtered out";
    EventCount events;
    events.addRef();
    list->getChangeSource()->add(&events);
    IObject* added = static_cast<IObject*>(maptest::makeItem(kx::message()));
    maptest::item(added)->value = 4;
    maptest::item(added)->name = "eth4";
    map->addLocal(4, added);
    EXPECT_EQ(describe(list), "2:eth1 4:eth4");
    // A filtered list reports an addition as AllChanged, not Added, as it checks the predicate
    // again over the map.
    EXPECT_EQ(events.lastType, IEnumEvent::AllChanged);
    list->getChangeSource()->remove(&events);
    // From text, a "pred" makes the filtered kind through the predicate
    // factory.
    std::unique_ptr<CEnum> none =
        holderOf("{type:'dynamic',path:[0,12,1,2],pred:{type:'bool',value:0}}");
    // A bool predicate of value 0 passes nothing, so the list is empty.
    EXPECT_EQ(describe(none->getEnum()), "");
    // A predicate of another value than an object would read each object as
    // that value: it never holds.
    std::unique_ptr<CEnum> text =
        holderOf("{type:'dynamic',path:[0,12,1,2],pred:{type:'string',value:'eth0'}}");
    EXPECT_EQ(describe(text->getEnum()), "");
    map->close();
}

// --- per-object lists ---

namespace {

// A list of u32 values in the record.
class U32ListSlot : public ASlot {
public:
    // The record is raw bytes, so the slot builds its vector in place with placement new and runs
    // its destructor itself. at() reads the same bytes back as the vector.
    explicit U32ListSlot(char const* name) { setName(name); }
    void realize(SlotMaster* master) override {
        master->allocate(this, sizeof(vector<unsigned int>), true, true);
    }
    // The slot reports itself as a u32 array member at its record offset.
    member getMbr() override {
        member m;
        init(m, offset(), mbr_type_Array());
        return m;
    }
    void ctor(void* r) override { new (valueIn(r)) vector<unsigned int>(); }
    void dtor(void* r) override { at(r).~vector(); }
    vector<unsigned int>& at(void* r) { return *static_cast<vector<unsigned int>*>(valueIn(r)); }
};

// The same as U32ListSlot, for a list of text values that the slot lists use as names.
class StringListSlot : public ASlot {
public:
    explicit StringListSlot(char const* name) { setName(name); }
    void realize(SlotMaster* master) override {
        master->allocate(this, sizeof(vector<string>), true, true);
    }
    member getMbr() override {
        member m;
        init(m, offset(), mbr_type_StringArray());
        return m;
    }
    void ctor(void* r) override { new (valueIn(r)) vector<string>(); }
    void dtor(void* r) override { at(r).~vector(); }
    vector<string>& at(void* r) { return *static_cast<vector<string>*>(valueIn(r)); }
};

// An owner that lets a test announce a change of its object.
class FakeOwner : public IObjectOwner {
public:
    // Listeners are kept by Reference, in the order they were added.
    void addListener(IObject*, EventListener* l) override { listeners.push_back(l); }
    // Only the first matching entry is removed, and a listener never added is ignored.
    void removeListener(IObject*, EventListener* l) override {
        for (unsigned int i = 0; i < listeners.size(); ++i)
            if (listeners[i].get() == l) {
                listeners.erase(listeners.begin() + i);
                return;
            }
    }
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "fake"; }
    // Listeners are called from a copy, so one that removes itself during onEvent does not disturb
    // the loop.
    void changed(IObject*) override {
        std::vector<Reference<EventListener>> now(listeners.begin(), listeners.end());
        for (auto& l : now)
            l->onEvent(nullptr);
    }
    vector<Reference<EventListener>> listeners;
};

// A type with a number, an offset, a value list and a name list.
class PerObject : public maptest::MapTest {
protected:
    // Four slots are added in a fixed order and the type is realized before any object is made.
    // record points at the test object's own bytes, which the tests write through the slots.
    void SetUp() override {
        MapTest::SetUp();
        type.reset(ctype());
        number = new NumberSlot("n", 0);
        offset = new NumberSlot("off", 0);
        values = new U32ListSlot("vals");
        names = new StringListSlot("names");
        type->add(*number).add(*offset).add(*values).add(*names);
        ASSERT_TRUE(type->realize());
        object = type->create();
        record = CType::recordOf(object.get());
    }
    void TearDown() override {
        // The object is released before the type is reset, so no object outlives the type that
        // built it.
        object = nullptr;
        type.reset();
        MapTest::TearDown();
    }
    // The new object carries the given id. The test keeps no reference to it; the remap test hands
    // it straight to a map.
    IObject* fresh(unsigned int id) {
        IObject* o = type->create();
        o->setID(id);
        return o;
    }

    std::unique_ptr<CType> type;
    NumberSlot* number;
    NumberSlot* offset;
    U32ListSlot* values;
    StringListSlot* names;
    Reference<IObject> object;
    unsigned char* record;
    Reference<FakePane> pane{new FakePane};
};

} // namespace

// The offset list names its values from the static map and describes each as offset plus value.
TEST_F(PerObject, OffsetListsShowTheOffsetValue) {
    std::unique_ptr<CEnum> holder = holderOf(
        "{type:'offsetenum',slot:'off',values:{type:'static',map:['a','b','c','d','e','f']}}");
    Reference<IEnum> list(holder->getEnum(object.get(), pane.get()));
    EXPECT_EQ(describe(list.get()), "0:a 1:b 2:c 3:d 4:e 5:f");
    // While the offset slot holds 0, the description is empty.
    EXPECT_EQ(str(list->getDescription(5)), "");
    NumberSlot::at(record, offset) = 100;
    // With the offset at 100, value 5 is described as 100 + 5 = "105".
    EXPECT_EQ(str(list->getDescription(5)), "105");
    // An offset named by a slot of another kind reads as none.
    std::unique_ptr<CEnum> wrong =
        holderOf("{type:'offsetenum',slot:'names',values:{type:'static',map:['a']}}");
    // 'names' is a text list slot, not a number, so no offset is read and the description stays
    // empty.
    Reference<IEnum> odd(wrong->getEnum(object.get(), pane.get()));
    EXPECT_EQ(str(odd->getDescription(0)), "");
}

TEST_F(PerObject, SlotListsReadTheObjectsOwnLists) {
    // The value 8 appears twice, and there are more values than names.
    values->at(record) = vector<unsigned int>{4, 8, 15, 8, 16};
    names->at(record) = vector<string>{"four", "eight", "fifteen"};
    std::unique_ptr<CEnum> holder = holderOf("{type:'slotenum',values:'vals',names:'names'}");
    Reference<IEnum> list(holder->getEnum(object.get(), pane.get()));
    // out starts with 99, so the check below shows getValues appends to it rather than replacing
    // it.
    vector<unsigned int> out{99};
    list->getValues(out);
    EXPECT_EQ(std::vector<unsigned int>(out.begin(), out.end()),
              (std::vector<unsigned int>{99, 4, 8, 15, 8, 16}))
        << "appended";
    // Names are found by value, not by position. The second 8 is still "eight", taken from the
    // name at index 1, while 16 at index 4 has no name and prints "?".
    EXPECT_EQ(describe(list.get()), "4:four 8:eight 15:fifteen 8:eight 16:?");
    // A default entry before a per-object list is made per object too.
    std::unique_ptr<CEnum> withDefault =
        holderOf("{type:'defenum',defid:0,defname:'none',values:{type:'slotenum',values:'vals',"
                 "names:'names'}}");
    // Without an object, only the default entry is left.
    EXPECT_EQ(describe(withDefault->getEnum()), "0:none");
    EXPECT_EQ(describe(Reference<IEnum>(withDefault->getEnum(object.get(), pane.get())).get()),
              "0:none 4:four 8:eight 15:fifteen 8:eight 16:?");

    FakeOwner owner;
    owner.addRef();
    object->setOwner(&owner);
    EventCount events;
    events.addRef();
    list->getChangeSource()->add(&events);
    EXPECT_EQ(owner.listeners.size(), 1u) << "watches the object while watched";
    // One change of the object gives the list's listener exactly one event, of type AllChanged.
    owner.changed(object.get());
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(events.lastType, IEnumEvent::AllChanged);
    list->getChangeSource()->remove(&events);
    EXPECT_EQ(owner.listeners.size(), 0u);
    // The owner is detached from the object before the stack owner goes out of scope.
    object->setOwner(nullptr);

    // Slots of the wrong kind, or missing, read as empty lists.
    std::unique_ptr<CEnum> wrong = holderOf("{type:'slotenum',values:'n',names:'vals'}");
    LogCapture log;
    // The capture starts before the missing-slot holder is made, so the slot-not-found line is
    // caught whether it is logged when the holder is built or when it is asked.
    std::unique_ptr<CEnum> missing = holderOf("{type:'slotenum',values:'nope'}");
    EXPECT_EQ(describe(Reference<IEnum>(wrong->getEnum(object.get(), pane.get())).get()), "");
    EXPECT_EQ(describe(Reference<IEnum>(missing->getEnum(object.get(), pane.get())).get()), "");
    EXPECT_TRUE(log.contains("SlotRef nope: slot not found")) << log.text();
}

// The names of a device's own list slots: a text list slot reports a raw
// member, yet it is the list of names.
TEST(SlotLists, NamesFromTheDescriptorsOwnListSlots) {
    // The names slot is declared as a multistring and as a stringarray. Both must give the same
    // listing.
    for (char const* names :
         {"{type:'multistring', name:'names', id:'S2', c:[{type:'string', name:'N'}]}",
          "{type:'stringarray', name:'names', id:'S2'}"}) {
        Parsed parsed(
            std::string(
                "{c:[{type:'multinumber', name:'vals', id:'U1', c:[{type:'number', name:'V'}]}, ") +
            names + "]}");
        std::unique_ptr<CType> type(ctype());
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        ASSERT_TRUE(type->realize()) << names;
        Reference<IObject> object(type->create());
        unsigned char* record = CType::recordOf(object.get());
        *static_cast<vector<unsigned int>*>(type->slot("vals")->valueIn(record)) =
            vector<unsigned int>{3, 9};
        *static_cast<vector<string>*>(type->slot("names")->valueIn(record)) =
            vector<string>{"three", "nine"};
        std::unique_ptr<CEnum> holder = holderOf("{type:'slotenum',values:'vals',names:'names'}");
        Reference<FakePane> pane(new FakePane);
        Reference<IEnum> list(holder->getEnum(object.get(), pane.get()));
        EXPECT_EQ(describe(list.get()), "3:three 9:nine") << names;
    }
}

namespace {

// Holds for the object it was built for.
class IsObject : public Predicate {
public:
    // The test compares pointers only: it holds just for the exact object given.
    explicit IsObject(IObject* o) : Predicate(PRED_OBJECT), m_object(o) {}
    bool test(void const* value) override { return value == m_object; }

private:
    IObject* m_object;
};

} // namespace

TEST_F(PerObject, FilterListsTestTheOnFieldOrTheObject) {
    // The field 'n' starts at 5. Filters: id 1 holds at 5, id 2 has no predicate and is always
    // kept, the entry with no id never names one of values 1, 2 or 3, and id 3 holds at 7.
    NumberView* on = pane->view("n", 5);
    std::unique_ptr<CEnum> holder = holderOf(
        "{type:'enumfilter',on:'n',values:{type:'static',map:{1:'one',2:'two',3:'three'}},"
        "filters:[{id:1,pred:{type:'number',value:[5]}},{id:2},{pred:{type:'bool',value:1}},"
        "{id:3,pred:{type:'number',value:[7]}}]}");
    Reference<IEnum> list(holder->getEnum(object.get(), pane.get()));
    // The pane was asked for the view with the object itself as the record.
    EXPECT_EQ(pane->lastRecord, object.get());
    EXPECT_EQ(describe(list.get()), "1:one 2:two");
    EventCount events;
    events.addRef();
    list->getChangeSource()->add(&events);
    // Changing the field to 7 fires one event: id 1 drops out and id 3 comes in.
    on->set(7);
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(describe(list.get()), "2:two 3:three");
    list->getChangeSource()->remove(&events);
    // Once no one listens to the list, it stops watching the field's view.
    EXPECT_FALSE(on->watched());

    // Without "on" the predicates get the object itself.
    std::unique_ptr<CEnum> byObject(cenum(enumfilter{
        cenum(vector<char const*>{"a", "b", nullptr}.begin()),
        vector<enumfilter::filter>{{0, new IsObject(object.get())}, {1, new IsObject(nullptr)}},
        nullptr}));
    // Value 0's predicate holds for this object and value 1's only for null, so only "0:a" is
    // left.
    EXPECT_EQ(describe(Reference<IEnum>(byObject->getEnum(object.get(), pane.get())).get()), "0:a");

    // An "on" slot the form has no view for: logged, and the list is empty.
    LogCapture log;
    // With no view for 'zz', the list is made but stays empty. Both an "unknown view" line and an
    // assertion are logged.
    std::unique_ptr<CEnum> unknown = holderOf("{type:'enumfilter',on:'zz',filters:[{id:1}]}");
    EXPECT_EQ(describe(Reference<IEnum>(unknown->getEnum(object.get(), pane.get())).get()), "");
    EXPECT_TRUE(log.contains("unknown view <zz>\n")) << log.text();
    EXPECT_TRUE(log.contains("ASSERT in gen/object_enum_holders.cpp:")) << log.text();
}

TEST_F(PerObject, RemapListsFollowTheMasterField) {
    unsigned int const path[] = {0, 30, PATH_END};
    // The map at {0,30} is filled by hand, with no device behind it.
    Reference<ObjectMap> map(createObjectMap(makeNamed, path, false, 0));
    // The map is made here, not loaded from a device.
    IObject* target = fresh(3);
    // The target's own lists give the values the remap list shows once the master field names id
    // 3.
    values->at(CType::recordOf(target)) = vector<unsigned int>{10, 11};
    names->at(CType::recordOf(target)) = vector<string>{"ten", "eleven"};
    map->insert(3, target);
    NumberView* master = pane->view("n", 9);
    std::unique_ptr<CEnum> holder =
        holderOf("{type:'remapenum',master:'n',path:[0,30],values:{type:'slotenum',values:'vals',"
                 "names:'names'}}");
    Reference<IEnum> list(holder->getEnum(object.get(), pane.get()));
    ASSERT_TRUE(list);
    // The master field holds 9, and no object has that id in the map.
    EXPECT_EQ(describe(list.get()), "") << "object 9 is not in the map";
    EventCount events;
    events.addRef();
    list->getChangeSource()->add(&events);
    // Setting the master to 3 fires one event, and the list then reads object 3's slot lists.
    master->set(3);
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(describe(list.get()), "10:ten 11:eleven");
    // Id 4 is not in the map, so the list is empty again.
    master->set(4);
    EXPECT_EQ(describe(list.get()), "");
    list->getChangeSource()->remove(&events);

    // No view of the master: no list.
    LogCapture log;
    std::unique_ptr<CEnum> blind =
        holderOf("{type:'remapenum',master:'m',path:[0,30],values:{type:'static',map:['a']}}");
    // Unlike the filter kind, a remap list with no master view gives no list at all.
    EXPECT_EQ(blind->getEnum(object.get(), pane.get()), nullptr);
    EXPECT_TRUE(log.contains("unknown view <m>\n")) << log.text();
    map->close();
}

// --- query lists against an in-process device ---

namespace {

// DEVICE matches the path [0,10] in the texts, and COMMAND 0x55 is the cmd:85 they carry.
unsigned int const DEVICE = 10;
unsigned int const COMMAND = 0x55;

class QueryLists : public PerObject {
protected:
    void SetUp() override {
        PerObject::SetUp();
        device = new modeltest::ScriptedDevice(DEVICE);
        // The reply is decided per request from the fixture's fields, so a test can change answer
        // or fail between requests.
        device->script[COMMAND] = [this](kx::message const&) {
            if (fail)
                return errorMessage(kx::ERROR_FAILED, "no");
            return answer;
        };
        // The object id 0x77 is what an unnamed parameter sends.
        object->setID(0x77);
    }
    void TearDown() override {
        device = nullptr;
        PerObject::TearDown();
    }
    // Every request of COMMAND the device has received so far, in order.
    std::vector<kx::message> requests() { return device->of(COMMAND); }

    Reference<modeltest::ScriptedDevice> device;
    kx::message answer;
    bool fail = false;
};

std::vector<unsigned int> valuesOf(IEnum* list) {
    vector<unsigned int> v;
    list->getValues(v);
    return std::vector<unsigned int>(v.begin(), v.end());
}

} // namespace

TEST_F(QueryLists, AskOnlyWhenEveryFieldIsSetAndOneChanged) {
    // Both fields start at 0xFFFFFFFF, which this test treats as not chosen yet.
    NumberView* a = pane->view("a", 0xFFFFFFFFu);
    NumberView* b = pane->view("b", 0xFFFFFFFFu);
    std::unique_ptr<CEnum> holder = holderOf(
        "{type:'queryenum',path:[0,10],cmd:85,valuesid:'U20',bvaluesid:'U21',"
        "params:[{id:'u10',name:'a'},{id:'u11',name:'b'},{id:'u12'},{id:'s13',name:'a'}]}");
    // Parameters: u10 comes from a, u11 from b, u12 has no name and sends the object id, and s13
    // is not a u key so it is never sent.
    Reference<IEnum> list(holder->getEnum(object.get(), pane.get()));
    EventCount events;
    events.addRef();
    list->getChangeSource()->add(&events);
    EXPECT_TRUE(valuesOf(list.get()).empty());
    settle();
    EXPECT_EQ(requests().size(), 0u) << "nothing chosen yet";
    a->set(1);
    settle();
    EXPECT_EQ(requests().size(), 0u) << "b still unset";

    vector<unsigned int> results{3, 4};
    // The values come from key 0x20 ('U20'), and values also found under 0x21 ('U21') are flagged.
    answer.setU32Array(kx::u32_array_id(0x20), results);
    answer.setU32Array(kx::u32_array_id(0x21), vector<unsigned int>{4});
    b->set(2);
    settle();
    // Setting b completes the fields, and this change makes exactly one request.
    ASSERT_EQ(requests().size(), 1u);
    kx::message sent = requests()[0];
    EXPECT_EQ(sent.getU32(kx::u32_id(0x10), 0), 1u);
    EXPECT_EQ(sent.getU32(kx::u32_id(0x11), 0), 2u);
    EXPECT_EQ(sent.getU32(kx::u32_id(0x12), 0), 0x77u) << "the unnamed parameter: the object id";
    EXPECT_FALSE(sent.hasU32(kx::u32_id(0x13))) << "only u keys are parameters";
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(valuesOf(list.get()), (std::vector<unsigned int>{3, 4}));
    string name;
    EXPECT_TRUE(list->getName(3, &name));
    // Each value's name is its decimal text, so 3 is "3", while 5 is not in the reply and has no
    // name.
    EXPECT_EQ(str(name), "3");
    EXPECT_FALSE(list->getName(5, &name));
    // 4 is in the flagged list, so its style is 1; 3 is not, so its style is 0.
    EXPECT_EQ(list->getStyle(4), 1) << "flagged";
    EXPECT_EQ(list->getStyle(3), 0);

    // The same values again: nothing is sent.
    b->set(2);
    settle();
    EXPECT_EQ(requests().size(), 1u);
    // A reply without the flags key keeps the flagged list.
    answer = kx::message();
    answer.setU32Array(kx::u32_array_id(0x20), vector<unsigned int>{4, 6});
    a->set(9);
    settle();
    EXPECT_EQ(requests().size(), 2u);
    EXPECT_EQ(valuesOf(list.get()), (std::vector<unsigned int>{4, 6}));
    EXPECT_EQ(list->getStyle(4), 1);
    EXPECT_EQ(events.count, 2);
    // An error reply changes nothing and announces nothing.
    fail = true;
    a->set(10);
    settle();
    EXPECT_EQ(requests().size(), 3u);
    EXPECT_EQ(valuesOf(list.get()), (std::vector<unsigned int>{4, 6}));
    EXPECT_EQ(events.count, 2);
    list->getChangeSource()->remove(&events);
}

TEST_F(QueryLists, WithoutFieldsOrViewsNothingIsSent) {
    LogCapture log;
    std::unique_ptr<CEnum> onlyId =
        holderOf("{type:'queryenum',path:[0,10],cmd:85,valuesid:'U20',params:[{id:'u12'}]}");
    std::unique_ptr<CEnum> blind = holderOf(
        "{type:'queryenum',path:[0,10],cmd:85,valuesid:'U20',params:[{id:'u1',name:'gone'}]}");
    // onlyId has just the unnamed parameter. blind names a field with no view, which is logged.
    Reference<IEnum> a(onlyId->getEnum(object.get(), pane.get()));
    Reference<IEnum> b(blind->getEnum(object.get(), pane.get()));
    EXPECT_TRUE(valuesOf(a.get()).empty());
    EXPECT_TRUE(valuesOf(b.get()).empty());
    // Naming on the empty list fails, and a null name pointer is accepted.
    EXPECT_FALSE(b->getName(1, nullptr));
    settle();
    EXPECT_EQ(requests().size(), 0u);
    EXPECT_TRUE(log.contains("unknown view <gone>\n")) << log.text();
}

TEST_F(QueryLists, ResultKeysNeedTheArrayLetter) {
    // "u1a" is not a result key (lower case): the values key stays the
    // default; "U1a" sets 0x1A.
    NumberView* a = pane->view("a", 1);
    // Key 0x1A holds {8} and the default key 0 holds {9}, so the listing shows which key each text
    // selected.
    answer.setU32Array(kx::u32_array_id(0x1A), vector<unsigned int>{8});
    answer.setU32Array(kx::u32_array_id(0), vector<unsigned int>{9});
    // "U1a" selects key 0x1A and gives 8. Lower-case "u1a" is not taken as a result key, so the
    // default 0 gives 9.
    for (auto key : {std::make_pair("U1a", 8u), std::make_pair("u1a", 9u)}) {
        std::unique_ptr<CEnum> holder =
            holderOf(std::string("{type:'queryenum',path:[0,10],cmd:85,params:[{id:'u1',name:'a'}],"
                                 "valuesid:'") +
                     key.first + "'}");
        Reference<IEnum> list(holder->getEnum(object.get(), pane.get()));
        // The first read comes before settle, and the values are checked only after settle has
        // delivered the reply.
        valuesOf(list.get());
        settle();
        EXPECT_EQ(valuesOf(list.get()), std::vector<unsigned int>{key.second}) << key.first;
    }
    (void)a;
}
