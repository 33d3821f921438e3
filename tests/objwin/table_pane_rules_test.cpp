// The table pane's rules over a fake map that records its requests: which
// toolbar items a map shows and a selection enables, Remove over object and
// comment rows, Enable/Disable, the Comment target, drag reorder, the key
// table and the context menu's lines.
#include "data/field_kinds.h"
#include "data/object.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "objwin/table_pane_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An object with the tagged fields.
struct Row : IObject {
    // One-byte flag read through TAG_ENABLED; the commit record prints it as a number.
    unsigned char enabled = 1;
    // Nonzero marks the row as dynamic, which the rules exclude from Enable, Disable, Comment and
    // comment clearing.
    unsigned char dynamic = 0;
    string comment;
    // Returned by canRemove; false makes the row protected, so Remove skips it and greys it in the
    // menu.
    bool removable = true;
    // Null until FakeMap::addRow sets the map's packer; a test may give a single row another
    // packer.
    IPacker* packer = nullptr;

    IPacker* getPacker() override { return packer; }
    bool canRemove() override { return removable; }
};

// Only a layout probe for rowMember's offset arithmetic; it belongs to no map.
Row g_layout;

// Offsets are taken from the IObject base of g_layout so they fit the IObject pointers that the
// packer elements are given.
template <class T> member rowMember(T Row::*field, member_type* type) {
    member m;
    init(m,
         (unsigned int)(reinterpret_cast<char*>(&(g_layout.*field)) -
                        reinterpret_cast<char*>(static_cast<IObject*>(&g_layout))),
         type);
    return m;
}

// A packer with the fields of the tags given.
IPacker* makePacker(bool enabledTag, bool dynamicTag, bool commentTag) {
    // Only the requested tags are added, so a test can build a type that lacks, for example,
    // TAG_ENABLED and see which rules depend on that field.
    IPacker* packer = createPacker();
    if (enabledTag)
        packer->add(TAG_ENABLED, createBoolElement(rowMember(&Row::enabled, mbr_type_generic(1)),
                                                   kx::bool_id(0x10)));
    if (dynamicTag)
        packer->add(TAG_DYNAMIC, createBoolElement(rowMember(&Row::dynamic, mbr_type_generic(1)),
                                                   kx::bool_id(0x11)));
    if (commentTag)
        packer->add(TAG_COMMENT, createStringElement(rowMember(&Row::comment, mbr_type_string()),
                                                     kx::string_id(0x12)));
    return packer;
}

// A map over rows in device order; records requests as "remove 3",
// "set 3 enabled=0 comment=", "move 3 before 5".
struct FakeMap : IGenericMap {
    // All three tags by default; rows added later share this packer unless a test replaces a row's
    // own.
    Reference<IPacker> packer{makePacker(true, true, true)};
    std::vector<Reference<Row>> rows;
    std::vector<std::string> requests;
    // add, removeOn and readOnly feed the capability queries that decide which items are shown;
    // allowRemove, allowSet and allowAdd feed the policy queries that decide which items are
    // enabled.
    bool add = true, removeOn = true, readOnly = false;
    bool allowRemove = true, allowSet = true, allowAdd = true;

    // Rows keep the order of their addition, which stands in for the device order that getIDs,
    // order() and FakeRows::nextID report.
    Row* addRow(unsigned int id) {
        Row* row = new Row;
        row->packer = packer;
        row->setID(id);
        row->setOwner(this);
        rows.push_back(row);
        return row;
    }
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    // Records the row's whole state at commit time, so clearing a comment on row 3 reads "set 3
    // enabled=1 comment=".
    void commit(IObject* object, EventListener*) override {
        Row* row = static_cast<Row*>(object);
        std::ostringstream out;
        out << "set " << row->getID() << " enabled=" << int(row->enabled)
            << " comment=" << row->comment.c_str();
        requests.push_back(out.str());
    }
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "fake"; }
    void changed(IObject*) override {}
    bool canChange() override { return allowSet; }
    bool isGetAllEnabled() override { return true; }
    bool isGetEnabled() override { return true; }
    bool isSetEnabled() override { return true; }
    bool isAddEnabled() override { return add; }
    bool isRemoveEnabled() override { return removeOn; }
    bool isMoveEnabled() override { return true; }
    bool canAdd() override { return allowAdd; }
    bool canRemove() override { return allowRemove; }
    bool canGetAll() override { return true; }
    bool canMove() override { return true; }
    unsigned int getScopeValue() override { return 0; }
    bool isReadOnly() override { return readOnly; }
    bool isOrdered() override { return true; }
    IObjectFactory* getFactory() override { return nullptr; }
    IPacker* getPacker() override { return packer; }
    IObject* createObject(kx::message const&, unsigned int) override { return nullptr; }
    void getIDs(vector<unsigned int>& ids) override {
        for (auto& row : rows)
            ids.push_back(row->getID());
    }
    // A linear search that returns null for an id no row has, such as the vanished 9 in the tests.
    IObject* find(unsigned int id) override {
        for (auto& row : rows)
            if (row->getID() == id)
                return row.get();
        return nullptr;
    }
    // Never creates, so an unknown id stays null here too.
    IObject* getOrCreate(unsigned int id) override { return find(id); }
    void reload() override {}
    void load(unsigned int) override {}
    void watch(IObject*) override {}
    void unwatch(IObject*) override {}
    void commitObject(IObject* object, EventListener* done) override { commit(object, done); }
    // Only records the request; the row stays in rows, so later steps in the same call still find
    // it.
    void remove(IObject* object, EventListener*) override {
        requests.push_back("remove " + std::to_string(object->getID()));
    }
    // Moves the row at once, as the device would, so later steps see it.
    void move(IObject* object, unsigned int nextId, EventListener*) override {
        requests.push_back("move " + std::to_string(object->getID()) + " before " +
                           (nextId == NO_OBJECT_ID ? std::string("end") : std::to_string(nextId)));
        // Holding a Reference before the erase keeps the Row alive when its vector slot, possibly
        // its last reference, is removed.
        Reference<Row> row(static_cast<Row*>(object));
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].get() == row.get()) {
                rows.erase(rows.begin() + i);
                break;
            }
        // Defaults to the end, which covers NO_OBJECT_ID and any id not found; e.g. moving 2
        // before 5 in 1,2,3,4,5 gives 1,3,4,5 after the erase, at = 3, then 1,3,4,2,5.
        size_t at = rows.size();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->getID() == nextId)
                at = i;
        rows.insert(rows.begin() + at, row);
    }
    void addReadyListener(EventListener*) override {}
    void removeReadyListener(EventListener*) override {}
    void addErrorListener(EventListener*) override {}
    void removeErrorListener(EventListener*) override {}

    // The current row order as "1,2,3", which the reorder cases compare against.
    std::string order() {
        std::string text;
        for (auto& row : rows)
            text += (text.empty() ? "" : ",") + std::to_string(row->getID());
        return text;
    }
};

// The map's device order as a row source.
struct FakeRows : IMapModel {
    // Reads the map's live vector, so after each move the next nextID call already sees the new
    // order.
    explicit FakeRows(FakeMap* map) : map(map) {}
    FakeMap* map;
    IObject* find(unsigned int id) override { return map->find(id); }
    unsigned int getID(IObject* object) override { return object->getID(); }
    // Returns the id of the row that follows object in device order, and NO_OBJECT_ID for the last
    // row or an object not in the map.
    unsigned int nextID(IObject* object) override {
        for (size_t i = 0; i + 1 < map->rows.size(); ++i)
            if (map->rows[i].get() == object)
                return map->rows[i + 1]->getID();
        return NO_OBJECT_ID;
    }
    unsigned int getParentID(IObject*) override { return NO_OBJECT_ID; }
    unsigned int getIndex(IObject*) override { return 0; }
    unsigned int getTotal() override { return (unsigned int)map->rows.size(); }
    MapIterator* createIterator() override { return nullptr; }
    string getStatus(bool*) override { return string(); }
    void reload() override {}
    void getRowLook(IObject*, RowLook&) override {}
    string getFieldText(IObject*) override { return string(); }
    void getFieldItems(IObject*, vector<string>&) override {}
    void addListener(EventListener*) override {}
    void removeListener(EventListener*) override {}
    void setFilters(vector<IBase*> const&) override {}
};

vector<unsigned int> ids(std::initializer_list<unsigned int> list) {
    vector<unsigned int> out;
    for (unsigned int id : list)
        out.push_back(id);
    return out;
}

// Lists item ids 1 to 31 whose bit is set in the mask, so a mask holding items 2 and 4 reads
// "2,4"; id 0 is never listed.
std::string itemList(unsigned int bits) {
    std::string text;
    for (int id = 1; id < 32; ++id)
        if (bits & itemBit(id))
            text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

std::string joined(std::vector<std::string> const& lines) {
    std::string text;
    for (auto const& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

class PaneRulesTest : public ::testing::Test {
protected:
    // Five rows with ids 1 to 5 in that order; the reorder test calls SetUp again per case for a
    // fresh map with no requests.
    void SetUp() override {
        map = new FakeMap;
        for (unsigned int id = 1; id <= 5; ++id)
            map->addRow(id);
    }
    Reference<FakeMap> map;
};

// Traced through the cases, item 1 follows add, items 2 and 3 follow remove, items 4 to 6 need the
// enabled tag, items 7 and 8 need the comment tag, and a read-only map keeps only 1 to 3.
TEST_F(PaneRulesTest, ShownItemsFollowTheMapsCapabilitiesAndTags) {
    struct Case {
        char const* name;
        bool add, remove, readOnly, enabledTag, commentTag;
        char const* shown;
    } const cases[] = {
        {"everything", true, true, false, true, true, "1,2,3,4,5,6,7,8"},
        {"no add, no remove", false, false, false, true, true, "4,5,6,7,8"},
        {"remove only", false, true, false, false, false, "2,3"},
        {"no enabled field", true, true, false, false, true, "1,2,3,7,8"},
        {"read-only", true, true, true, true, true, "1,2,3"},
    };
    for (auto const& c : cases) {
        map->add = c.add;
        map->removeOn = c.remove;
        map->readOnly = c.readOnly;
        // Only the map's packer is replaced, which is what shownCommandItems reads; the rows keep
        // the packer they got in SetUp.
        map->packer = makePacker(c.enabledTag, true, c.commentTag);
        EXPECT_EQ(c.shown, itemList(shownCommandItems(map))) << c.name;
    }
    // A null map shows nothing, while the full mask also holds items 11 to 13 that no map
    // capability case here turns on.
    EXPECT_EQ("", itemList(shownCommandItems(nullptr)));
    EXPECT_EQ("1,2,3,4,5,6,7,8,11,12,13", itemList(commandItemMask()));
}

TEST_F(PaneRulesTest, SelectionEnablesByRowKindRemovabilityDynamicAndPolicy) {
    // Row 2 becomes dynamic and row 3 protected for all the cases below.
    static_cast<Row*>(map->find(2))->dynamic = 1;
    static_cast<Row*>(map->find(3))->removable = false;
    struct Case {
        char const* name;
        vector<unsigned int> objects, comments;
        bool allowRemove, allowSet;
        char const* enabled;
    } const cases[] = {
        {"one static object", ids({1}), {}, true, true, "2,4,5,7,11"},
        {"two objects: no Comment", ids({1, 4}), {}, true, true, "2,4,5,11"},
        {"dynamic object", ids({2}), {}, true, true, "2,11"},
        {"not removable object", ids({3}), {}, true, true, "4,5,7,11"},
        {"no set policy", ids({1}), {}, true, false, "2,11"},
        {"no remove policy", ids({1}), {}, false, true, "4,5,7,11"},
        {"vanished id only", ids({9}), {}, true, true, "11"},
        {"one comment row", {}, ids({1}), true, true, "2,7"},
        {"dynamic comment row", {}, ids({2}), true, true, ""},
        {"two comment rows", {}, ids({1, 4}), true, true, "2"},
        {"object and comment rows: object rules", ids({2}), ids({1}), true, true, "2,11"},
        {"nothing", {}, {}, true, true, ""},
    };
    for (auto const& c : cases) {
        map->allowRemove = c.allowRemove;
        map->allowSet = c.allowSet;
        EXPECT_EQ(c.enabled, itemList(enabledSelectionItems(map, c.objects, c.comments))) << c.name;
    }
    // A null map enables nothing even when ids are selected.
    EXPECT_EQ(0u, enabledSelectionItems(nullptr, ids({1}), {}));
    EXPECT_EQ("2,4,5,7,11", itemList(selectionItemMask()));
}

TEST_F(PaneRulesTest, RemoveSendsOneRequestPerObjectAndClearsCommentsOfOtherRows) {
    // Every row gets a comment "c1" to "c5" so that a clearing shows up as a set request with an
    // empty comment.
    for (unsigned int id = 1; id <= 5; ++id)
        static_cast<Row*>(map->find(id))->comment = ("c" + std::to_string(id)).c_str();
    static_cast<Row*>(map->find(4))->dynamic = 1;
    // 1 is selected as object and comment row: removed only; 9 vanished;
    // 3's comment goes; 4 is dynamic and keeps its comment.
    removeRows(map, ids({1, 2, 9}), ids({1, 3, 4, 9}));
    EXPECT_EQ("remove 1; remove 2; set 3 enabled=1 comment=", joined(map->requests));
    EXPECT_EQ("c4", std::string(static_cast<Row*>(map->find(4))->comment.c_str()));
    // A protected row among the selected ones is not sent a remove.
    map->requests.clear();
    // Row 3 is now protected, so of 3 and 5 only 5 gets a remove request.
    static_cast<Row*>(map->find(3))->removable = false;
    removeRows(map, ids({3, 5}), {});
    EXPECT_EQ("remove 5", joined(map->requests));
}

TEST_F(PaneRulesTest, EnableAndDisableSkipDynamicVanishedAndUntaggedObjects) {
    static_cast<Row*>(map->find(2))->dynamic = 1;
    // Row 2 is dynamic and 9 is missing, so only rows 1 and 3 are written, each with enabled=0.
    setRowsEnabled(map, ids({1, 2, 3, 9}), false);
    EXPECT_EQ("set 1 enabled=0 comment=; set 3 enabled=0 comment=", joined(map->requests));
    map->requests.clear();
    setRowsEnabled(map, ids({1}), true);
    EXPECT_EQ("set 1 enabled=1 comment=", joined(map->requests));

    // A type without an enabled field: a commit would only write back what
    // was read, so nothing is sent.
    map->requests.clear();
    // Row 3 alone gets a packer without TAG_ENABLED; its enabled flag is still 0 from the first
    // call.
    Reference<IPacker> plain(makePacker(false, true, true));
    static_cast<Row*>(map->find(3))->packer = plain;
    setRowsEnabled(map, ids({3}), true);
    EXPECT_TRUE(map->requests.empty());
}

TEST_F(PaneRulesTest, CommentTargetIsTheLowestObjectRowElseTheLowestCommentRow) {
    // Object rows win over comment rows, so 2 is chosen from objects 2 and 4 even though comment
    // row 1 is lower; a vanished id alone gives null.
    EXPECT_EQ(map->find(2), commentTarget(map, ids({2, 4}), ids({1})));
    EXPECT_EQ(map->find(3), commentTarget(map, {}, ids({3, 5})));
    EXPECT_EQ(nullptr, commentTarget(map, ids({9}), {}));
    EXPECT_EQ(nullptr, commentTarget(map, {}, {}));
}

// Traced through the cases, the last selected id is moved before the target first and each earlier
// id before the one just placed, and a row already in its place gets no request; so "to the end"
// with 1,2 sends "2 before end", then "1 before 2", giving 3,4,5,1,2.
TEST_F(PaneRulesTest, ReorderMovesTheRunBeforeTheTargetWithFewestRequests) {
    struct Case {
        char const* name;
        vector<unsigned int> selected;
        unsigned int target;
        char const* requests;
        char const* order;
    } const cases[] = {
        {"run dropped on itself", ids({2, 3}), 3, "", "1,2,3,4,5"},
        {"run dropped on its first row", ids({2, 3}), 2, "", "1,2,3,4,5"},
        {"to the end", ids({1, 2}), NO_OBJECT_ID, "move 2 before end; move 1 before 2",
         "3,4,5,1,2"},
        {"up, in table order", ids({5, 3}), 2, "move 3 before 2; move 5 before 3", "1,5,3,2,4"},
        {"last already in place", ids({1, 3}), 4, "move 1 before 3", "2,1,3,4,5"},
        {"broken run onto a member", ids({1, 3}), 3, "move 1 before 3", "2,1,3,4,5"},
        {"a vanished id is skipped", ids({2, 9}), 5, "move 2 before 5", "1,3,4,2,5"},
        {"nothing selected", {}, 1, "", "1,2,3,4,5"},
    };
    for (auto const& c : cases) {
        // Starts each case from a fresh five-row map so orders and requests don't carry over from
        // the previous case.
        SetUp();
        FakeRows rows(map);
        reorderRows(map, &rows, c.selected, c.target);
        EXPECT_EQ(c.requests, joined(map->requests)) << c.name;
        EXPECT_EQ(c.order, map->order()) << c.name;
    }
}

TEST(PaneKeysTest, KeysPressTheirItemsAndF5Reloads) {
    std::map<unsigned int, int> got;
    // Collected into a map by key code, so the comparison checks every code's item but cannot show
    // a code listed twice.
    for (PaneKey const& key : paneKeys())
        got[key.code] = key.item;
    std::map<unsigned int, int> const want = {
        {0x2D, PANE_ADD},           {0x2E, PANE_REMOVE},       {0x6B, PANE_ENABLE},
        {0x80000045, PANE_ENABLE},  {0x6D, PANE_DISABLE},      {0x80000044, PANE_DISABLE},
        {0x8000004D, PANE_COMMENT}, {0x8000002F, PANE_FILTER}, {0x74, KEY_RELOAD},
    };
    EXPECT_EQ(want, got);
}

// Separators have id 0 and print "-"; other lines print the id in hex, so "1000" in an expected
// text is 0x1000, followed by the label, ">" for a submenu and " (grey)" for a greyed line.
std::string menuText(IGenericMap* map, vector<string> const& types, IObject* underMouse,
                     vector<PaneMenuExtra> const& extras) {
    vector<PaneMenuLine> lines;
    paneMenuLines(map, types, underMouse, extras, lines);
    std::string text;
    for (auto const& line : lines) {
        std::ostringstream out;
        if (line.id == 0)
            out << "-";
        else
            out << std::hex << line.id << " " << line.label.c_str() << (line.submenu ? ">" : "")
                << (line.greyed ? " (grey)" : "");
        text += (text.empty() ? "" : "|") + out.str();
    }
    return text;
}

TEST_F(PaneRulesTest, ContextMenuLinesFollowMapTypesObjectAndExtras) {
    vector<PaneMenuExtra> extras;
    // The second field marks an extra that needs an object under the mouse, as the next
    // expectation shows by dropping Ping when there is none; the third greys the line.
    extras.push_back(PaneMenuExtra{"Ping", true, false});
    extras.push_back(PaneMenuExtra{"Export", false, true}); // greyed
    vector<string> types;
    IObject* row = map->find(1);

    EXPECT_EQ("-|1000 Select All\tCtrl+A|-|1001 Add\tINS|-|1002 Remove\tDEL|1003 Enable\tCtrl+E|"
              "1004 Disable\tCtrl+D|1005 Comment\tCtrl+M|-|4000 Ping|4001 Export (grey)",
              menuText(map, types, row, extras));
    // No object under the mouse: no object entries, no extra that needs one.
    EXPECT_EQ("-|1000 Select All\tCtrl+A|-|1001 Add\tINS|-|4001 Export (grey)",
              menuText(map, types, nullptr, extras));
    // With types "Add" has a submenu; a dynamic object offers only Remove.
    types.push_back("Static");
    // Row 1 is the row under the mouse, so its dynamic flag leaves Remove as its only object
    // entry, while the non-empty types turn Add into the submenu 2000.
    static_cast<Row*>(map->find(1))->dynamic = 1;
    EXPECT_EQ("-|1000 Select All\tCtrl+A|-|2000 Add>|-|1002 Remove\tDEL",
              menuText(map, types, row, {}));
    // A protected row under the pointer greys Remove, whatever else is selected.
    static_cast<Row*>(map->find(1))->removable = false;
    EXPECT_EQ("-|1000 Select All\tCtrl+A|-|2000 Add>|-|1002 Remove\tDEL (grey)",
              menuText(map, types, row, {}));
    // A read-only map has only the extra entries.
    map->readOnly = true;
    EXPECT_EQ("-|4000 Ping|4001 Export (grey)", menuText(map, types, row, extras));
    // A null map gives no lines at all, not even separators.
    EXPECT_EQ("", menuText(nullptr, types, nullptr, {}));
}

} // namespace
