// Descriptor predicates built from descriptor text: a table per family of
// kinds (value tests, device facts, combinations), the faulty nodes that must
// never hold, the nesting bound, and "object" over a shared map that comes
// and goes.
#include "base/stream.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "gen/addons.h"
#include "gen/jsparser.h"
#include "gen/predicate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the predicate of one descriptor node; the parse dies with the call.
std::unique_ptr<Predicate> build(std::string const& text) {
    JSParser parser;
    std::string fed = text + " ";
    EXPECT_GT(parser.feed(fed.data(), static_cast<unsigned>(fed.size())), 0) << text;
    Predicate* predicate = createPredicate(parser.result());
    EXPECT_NE(predicate, nullptr) << text;
    return std::unique_ptr<Predicate>(predicate);
}

// The log stream's lines while it lives.
class LogLines {
public:
    LogLines() : m_old(logStream.rdbuf()) { logStream.init(&m_buffer); }
    ~LogLines() { logStream.init(m_old); }
    std::string text() const { return std::string(m_buffer.str().c_str(), m_buffer.str().size()); }

private:
    stringbuf m_buffer{string(), ios::out};
    streambuf* m_old;
};

// The value a row tests with: nothing, or one of the field kinds.
struct Value {
    enum Kind { NONE, BYTE, U32, TEXT, LIST } kind;
    unsigned int number;
    char const* text;
    std::vector<unsigned int> list;
};

Value none() {
    return {Value::NONE, 0, nullptr, {}};
}
Value byte(unsigned char b) {
    return {Value::BYTE, b, nullptr, {}};
}
Value u32(unsigned int n) {
    return {Value::U32, n, nullptr, {}};
}
Value text(char const* t) {
    return {Value::TEXT, 0, t, {}};
}
Value list(std::vector<unsigned int> l) {
    return {Value::LIST, 0, nullptr, l};
}

bool testWith(Predicate* predicate, Value const& value) {
    unsigned char b = static_cast<unsigned char>(value.number);
    unsigned int n = value.number;
    string s(value.text ? value.text : "");
    vector<unsigned int> l;
    for (unsigned int element : value.list)
        l.push_back(element);
    switch (value.kind) {
    case Value::BYTE:
        return predicate->test(&b);
    case Value::U32:
        return predicate->test(&n);
    case Value::TEXT:
        return predicate->test(&s);
    case Value::LIST:
        return predicate->test(&l);
    default:
        return predicate->test(nullptr);
    }
}

struct Row {
    char const* node;
    Value value;
    bool holds;
};

void checkRows(std::vector<Row> const& rows) {
    for (Row const& row : rows) {
        std::unique_ptr<Predicate> predicate = build(row.node);
        EXPECT_EQ(testWith(predicate.get(), row.value), row.holds)
            << row.node << " with value kind " << row.value.kind << " " << row.value.number
            << (row.value.text ? row.value.text : "");
    }
}

// Sets the connected device's identity and descriptor names; restores the
// empty state afterwards.
class DevicePredicates : public testing::Test {
protected:
    void SetUp() override {
        boardName = "RB-450G";
        boardFamily = "rb400";
        boardArch = "mipsbe";
        daughter = "wlan-card";
        blCaps = 0x2;
        setAddonNames({"wireless", "ups"});
    }
    void TearDown() override {
        boardName = boardFamily = boardArch = daughter = "";
        blCaps = 0;
        setAddonNames({});
    }
};

} // namespace

TEST(ValuePredicates, TestTheValueTheyAreGiven) {
    checkRows({
        {"{type:'number',value:[1,5,7]}", u32(5), true},
        {"{type:'number',value:[1,5,7]}", u32(6), false},
        {"{type:'number',value:5}", u32(5), false}, // a plain number is no list
        {"{type:'number'}", u32(0), false},
        {"{type:'number',value:[]}", u32(0), false},
        {"{type:'number',value:{a:3,b:9}}", u32(9), true},    // an object walks like an array
        {"{type:'number',value:['x',4]}", u32(0), true},      // a non-number counts as 0
        {"{type:'number',value:[4294967301]}", u32(5), true}, // low 32 bits of 2^32+5
        {"{type:'bitmap',mask:12,value:4}", u32(4), true},
        {"{type:'bitmap',mask:12,value:4}", u32(5), true},
        {"{type:'bitmap',mask:12,value:4}", u32(7), true},
        {"{type:'bitmap',mask:12,value:4}", u32(12), false},
        {"{type:'bitmap',mask:12,value:4}", u32(8), false},
        {"{type:'bitmap',mask:4294967308,value:4}", u32(5), true}, // mask 2^32+12
        {"{type:'bitmap'}", u32(0xFFFFFFFF), true},                // mask 0, value 0
        {"{type:'bool',value:1}", byte(1), true},
        {"{type:'bool',value:1}", byte(0), false},
        {"{type:'bool',value:7}", byte(1), true},
        {"{type:'bool',value:4294967296}", byte(1), true}, // non-zero in 64 bits
        {"{type:'bool'}", byte(0), true},
        {"{type:'bool',value:'yes'}", byte(0), true},
        {"{type:'numarrayany',value:3}", list({1, 2, 3}), true},
        {"{type:'numarrayany',value:3}", list({1, 2}), false},
        {"{type:'numarrayany',value:3}", list({}), false},
        {"{type:'numarrayany'}", list({0}), true},
        {"{type:'string',value:'ether1'}", text("ether1"), true},
        {"{type:'string',value:'ether'}", text("ether1"), false}, // a prefix is not the text
        {"{type:'string',value:'ether1'}", text("ether"), false},
        {"{type:'string',value:'ether1'}", text("Ether1"), false},
        {"{type:'string',value:''}", text(""), true},
        {"{type:'string'}", text(""), false}, // no text never holds
        {"{type:'string',value:5}", text(""), false},
    });
}

TEST(ValuePredicates, NeverHoldWithoutAValue) {
    for (char const* node :
         {"{type:'bool'}", "{type:'number',value:[0]}", "{type:'bitmap'}", "{type:'numarrayany'}",
          "{type:'string',value:''}", "{type:'object',path:[0,12],pred:{type:'tolvex'}}"})
        EXPECT_FALSE(build(node)->test(nullptr)) << node;
    // Its negation does hold: the value test itself said no.
    EXPECT_TRUE(build("{type:'not',pred:{type:'bool'}}")->test(nullptr));
}

TEST_F(DevicePredicates, AskTheConnectedDeviceAndIgnoreTheValue) {
    std::vector<Row> rows = {
        {"{type:'board',value:'rb400'}", none(), true},   // the family
        {"{type:'board',value:'RB-450G'}", none(), true}, // the board's own name
        {"{type:'board',value:'RB-450'}", none(), false},
        {"{type:'board',value:'RB400'}", none(), false},
        {"{type:'board'}", none(), false},
        {"{type:'arch',value:'mipsbe'}", none(), true},
        {"{type:'arch',value:'mips'}", none(), false},
        {"{type:'arch',value:5}", none(), false},
        {"{type:'daughterboard',value:'wlan-card'}", none(), true},
        {"{type:'daughterboard',value:''}", none(), false},
        {"{type:'brisklay',bit:1}", none(), true},
        {"{type:'brisklay',bit:33}", none(), true}, // bit 33 mod 32
        {"{type:'brisklay',bit:4294967297}", none(), true},
        {"{type:'brisklay',bit:0}", none(), false},
        {"{type:'brisklay'}", none(), false},
        {"{type:'addon',value:'wireless'}", none(), true},
        {"{type:'addon',value:'ups'}", none(), true},
        {"{type:'addon',value:'Wireless'}", none(), false},
        {"{type:'addon',value:'wire'}", none(), false},
        {"{type:'addon'}", none(), false},
        {"{type:'tolvex'}", none(), true},
        {"{type:'tolvex',value:0}", none(), true},
    };
    checkRows(rows);
    // The value is never looked at: the same answers with one given.
    for (Row& row : rows)
        row.value = u32(0);
    checkRows(rows);
}

TEST_F(DevicePredicates, FollowTheDeviceOnceItsIdentityArrives) {
    std::unique_ptr<Predicate> arch = build("{type:'arch',value:'x86'}");
    EXPECT_FALSE(arch->test(nullptr));
    boardArch = "x86";
    EXPECT_TRUE(arch->test(nullptr));
    daughter = "";
    EXPECT_FALSE(build("{type:'daughterboard',value:'wlan-card'}")->test(nullptr));
}

TEST_F(DevicePredicates, CombineDepthFirst) {
    checkRows({
        {"{type:'or',pred:[]}", none(), false},
        {"{type:'not',pred:{type:'or',pred:[]}}", none(), true},
        {"{type:'or',pred:[{type:'arch',value:'x86'},{type:'board',value:'rb400'}]}", none(), true},
        {"{type:'or',pred:[{type:'arch',value:'x86'},{type:'brisklay',bit:0}]}", none(), false},
        {"{type:'or',pred:[{type:'number',value:[1]},{type:'number',value:[2]}]}", u32(2), true},
        {"{type:'or',pred:[{type:'number',value:[1]},{type:'arch',value:'mipsbe'}]}", u32(9), true},
        {"{type:'not',pred:{type:'number',value:[1,2]}}", u32(3), true},
        {"{type:'not',pred:{type:'not',pred:{type:'tolvex'}}}", none(), true},
        // Parts missing: never holds, never dereferenced.
        {"{type:'or'}", none(), false},
        {"{type:'or',pred:{type:'tolvex'}}", none(), false},
        {"{type:'not'}", none(), false},
        {"{type:'object',pred:{type:'tolvex'}}", u32(1), false},
        {"{type:'object',path:[],pred:{type:'tolvex'}}", u32(1), false},
        {"{type:'object',path:[0,12]}", u32(1), false},
        {"{type:'slot',pred:{type:'bool',value:1}}", none(), false},
        {"{type:'slot',slot:'enabled'}", none(), false},
    });
}

TEST(FaultyPredicates, UnknownTypesLogAndNeverHold) {
    struct Case {
        char const* node;
        char const* line;
    } cases[] = {
        {"{type:'Number',value:[1]}", "unknown pred type Number\n"},
        {"{type:'numbers',value:[1]}", "unknown pred type numbers\n"},
        {"{type:''}", "unknown pred type \n"},
        {"{type:5}", "unknown pred type \n"},
        {"{value:[1]}", "unknown pred type \n"},
        {"[1,2]", "unknown pred type \n"},
        {"'tolvex'", "unknown pred type \n"},
    };
    for (Case const& c : cases) {
        LogLines log;
        std::unique_ptr<Predicate> predicate = build(c.node);
        EXPECT_EQ(log.text(), c.line) << c.node;
        unsigned int one = 1;
        EXPECT_FALSE(predicate->test(&one)) << c.node;
        EXPECT_FALSE(predicate->test(nullptr)) << c.node;
    }
    LogLines log;
    EXPECT_FALSE(std::unique_ptr<Predicate>(createPredicate(nullptr))->test(nullptr));
    EXPECT_EQ(log.text(), "unknown pred type \n");
}

TEST(FaultyPredicates, PartsThatReadDifferentValuesAreRefused) {
    // A text test and a number test of one address would read one of them
    // as the wrong thing.
    LogLines log;
    std::unique_ptr<Predicate> mixed =
        build("{type:'or',pred:[{type:'string',value:'a'},{type:'number',value:[0]}]}");
    EXPECT_NE(log.text().find("pred or mixes string and number values"), std::string::npos);
    unsigned int zero = 0;
    EXPECT_FALSE(mixed->test(&zero));
    // Mixing deeper down is found too; device facts mix with anything.
    {
        LogLines nested;
        build("{type:'not',pred:{type:'or',pred:[{type:'tolvex'},{type:'bool'},"
              "{type:'numarrayany'}]}}");
        EXPECT_NE(nested.text().find("mixes bool and number array"), std::string::npos);
    }
    EXPECT_EQ(build("{type:'or',pred:[{type:'tolvex'},{type:'bool'}]}")->reads(), PRED_BYTE);
    // "object" hands its part an object, which no value kind reads.
    EXPECT_FALSE(build("{type:'object',path:[0,12],pred:{type:'number',value:[0]}}")->test(&zero));
}

TEST(FaultyPredicates, NestingDeeperThan32NeverHolds) {
    auto nots = [](unsigned int count, std::string inner) {
        std::string open, close;
        for (unsigned int i = 0; i < count; ++i) {
            open += "{type:'not',pred:";
            close += "}";
        }
        return open + inner + close;
    };
    // 32 nodes: 31 negations of a false "or".
    EXPECT_TRUE(build(nots(31, "{type:'or',pred:[]}"))->test(nullptr));
    // 33 nodes: 32 negations of a true part would hold, but the tree is cut
    // as a whole, so no negation above the cut turns it into a pass.
    {
        LogLines log;
        EXPECT_FALSE(build(nots(32, "{type:'tolvex'}"))->test(nullptr));
        EXPECT_EQ(log.text(), "pred nested deeper than 32\n");
    }
    std::string ors = "{type:'tolvex'}";
    for (int i = 0; i < 40; ++i)
        ors = "{type:'or',pred:[{type:'tolvex'}," + ors + "]}";
    LogLines quiet;
    EXPECT_FALSE(build(ors)->test(nullptr));
    EXPECT_FALSE(build(nots(5000, "{type:'tolvex'}"))->test(nullptr));
}

namespace {

unsigned int const TABLE = 12;
unsigned int const MAP_PATH[] = {0, TABLE, PATH_END};

// A record of the test map: one number.
class Tagged : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    unsigned int tag = 0;
};

void* makeTagged(kx::message const&) {
    return static_cast<IObject*>(new Tagged);
}

// Code-built part: the object's tag is odd. Kept out of line: the compiler
// would otherwise guess it at every test call, ids included, and warn.
class OddTag : public Predicate {
public:
    OddTag() : Predicate(PRED_OBJECT) {}
    __attribute__((noinline)) bool test(void const* value) override {
        return static_cast<Tagged const*>(static_cast<IObject const*>(value))->tag & 1;
    }
};

unsigned int* heapPath() {
    unsigned int* path = static_cast<unsigned int*>(malloc(sizeof MAP_PATH));
    memcpy(path, MAP_PATH, sizeof MAP_PATH);
    return path;
}

void add(ObjectMap* map, unsigned int id, unsigned int tag) {
    Tagged* object = new Tagged;
    object->tag = tag;
    object->setID(id);
    map->insert(id, object);
}

} // namespace

TEST(ObjectPredicate, TestsTheObjectOfTheIdInTheSharedMap) {
    std::unique_ptr<Predicate> odd(pobject(heapPath(), new OddTag));
    std::unique_ptr<Predicate> any = build("{type:'object',path:[0,12],pred:{type:'tolvex'}}");
    unsigned int ids[] = {1, 2, 3};
    // No map at the path yet: nothing to find.
    EXPECT_FALSE(odd->test(&ids[0]));
    {
        Reference<ObjectMap> map(createObjectMap(makeTagged, MAP_PATH, false, 0));
        add(map, 1, 7);
        add(map, 2, 8);
        EXPECT_TRUE(odd->test(&ids[0]));
        EXPECT_FALSE(odd->test(&ids[1]));
        EXPECT_FALSE(odd->test(&ids[2])) << "no such object";
        EXPECT_TRUE(any->test(&ids[1]));
        EXPECT_FALSE(any->test(&ids[2]));
        EXPECT_FALSE(odd->test(nullptr));
    }
    // The map is gone: the predicate kept no pointer to it.
    EXPECT_FALSE(odd->test(&ids[0]));
    // A new map for the same path is the one asked.
    Reference<ObjectMap> again(createObjectMap(makeTagged, MAP_PATH, false, 0));
    add(again, 3, 1);
    EXPECT_TRUE(odd->test(&ids[2]));
    EXPECT_FALSE(odd->test(&ids[0]));
}

TEST(ObjectPredicate, NeedsPathAndPart) {
    unsigned int id = 1;
    Reference<ObjectMap> map(createObjectMap(makeTagged, MAP_PATH, false, 0));
    add(map, 1, 1);
    EXPECT_TRUE(std::unique_ptr<Predicate>(pobject(heapPath(), new OddTag))->test(&id));
    EXPECT_FALSE(std::unique_ptr<Predicate>(pobject(heapPath(), nullptr))->test(&id));
    EXPECT_FALSE(std::unique_ptr<Predicate>(pobject(nullptr, new OddTag))->test(&id));
    EXPECT_FALSE(std::unique_ptr<Predicate>(pslot("enabled", nullptr))->test(map->find(1)));
    EXPECT_FALSE(std::unique_ptr<Predicate>(pslot(nullptr, new OddTag))->test(map->find(1)));
}
