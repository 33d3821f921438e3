// The grid, number-table and embedded-table slots over descriptor nodes:
// the grid's named fields and the cells it keeps, its sparse and plain
// bindings; the number table's rows from its list; the embedded table's
// item fields following the selected row. Views, grids and table panes are
// the native build's recording stand-ins; the form pane is a fake that
// records its rows and its current object.
#include "base/message.h"
#include "data/object.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "views/view.h"
#include "gen/container_item.h"
#include "gen/container_map.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/slot_factory.h"
#include "gen/slot_grid.h"
#include "gen/views.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "objwin/object_grid.h"
#include "objwin/object_pane.h"
#include "objwin/table_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned int> Cells;

// A plain type over a descriptor node's slots, realized, with its objects.
struct Built {
    explicit Built(std::string const& text) : parsed(text), type(ctype()) {
        if (!parsed.node)
            return;
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        realized = type->realize();
    }
    ~Built() {
        for (IObject* object : objects)
            object->release();
        type->release();
        delete type;
    }
    IObject* object() {
        IObject* made = type->create();
        made->addRef();
        objects.push_back(made);
        return made;
    }
    IObject* loaded(kx::message const& m) {
        IObject* made = object();
        made->getPacker()->load(m, made);
        return made;
    }
    template <class S> S* slot(char const* name) { return static_cast<S*>(type->slot(name)); }
    Parsed parsed;
    CType* type;
    bool realized = false;
    std::vector<IObject*> objects;
};

Cells cellsOf(Slot* slot, IObject* object) {
    vector<unsigned int> const& v =
        *static_cast<vector<unsigned int>*>(slot->valueIn(CType::recordOf(object)));
    return Cells(v.begin(), v.end());
}

Cells arrayOf(kx::message const& m, unsigned int key) {
    if (!m.hasArray(key))
        return Cells{999};
    vector<unsigned int> const& v = m.getU32ArrayRef(kx::u32_array_id(key));
    return Cells(v.begin(), v.end());
}

kx::message withArray(unsigned int key, Cells const& cells) {
    kx::message m;
    vector<unsigned int> v;
    for (unsigned int c : cells)
        v.push_back(c);
    m.setU32Array(kx::u32_array_id(key), v);
    return m;
}

std::string text(IBase* made) {
    StandIn const* s = standInOf(made);
    return s ? std::string(s->text.c_str()) : "?";
}

std::string caption(IBase* made) {
    StandIn const* s = standInOf(made);
    return s ? std::string(s->caption.c_str()) : "?";
}

// The text a stand-in field shows, and typing into it.
std::string shown(IView* view) {
    StandIn const* s = standInOf(view);
    return s && s->convertor ? std::string(s->convertor->toString(s->value).c_str()) : "?";
}
void type(IView* view, char const* typed) {
    StandIn const* s = standInOf(view);
    ASSERT_TRUE(s && s->convertor);
    s->convertor->fromString(s->value, string(typed));
}

// --- the grid ---

unsigned int const U2 = 0x88000002u;

char const* const kGrid = "{path:[1], c:[{type:'gridmultinumber', name:'Limits', id:'U2', "
                          "maxsize:4, postfix:'pkts', "
                          "values:{type:'static', map:{0:'zero', 2:'two'}}}]}";

TEST(GridSlot, NamedPositionsAreFieldsTheOthersAreKeptAndWritten) {
    Built b(kGrid);
    ASSERT_TRUE(b.realized);
    Slot* grid = b.slot<Slot>("Limits");
    // A new object has the grid's size; the descriptor grid reads and
    // writes the plain list.
    EXPECT_EQ(cellsOf(grid, b.object()), (Cells{0, 0, 0, 0}));
    IObject* object = b.loaded(withArray(U2, {1, 2, 3, 4}));
    Reference<IView> view(grid->createView(CType::recordOf(object), false));
    ASSERT_NE(view.get(), nullptr);
    StandIn const* made = standInOf(view.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->kind.c_str()), "fieldObjectGrid");
    EXPECT_EQ(made->value, object);
    EXPECT_EQ(made->width, 2u);
    EXPECT_EQ(text(view.get()), "zero|pkts;>;two|pkts;>;");
    IView* two = standInGridView(view.get(), 1);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(std::string(standInOf(two)->kind.c_str()), "fieldTextView");
    EXPECT_EQ(shown(two), "3");
    type(two, "33");
    kx::message out;
    object->getPacker()->save(out, object);
    EXPECT_EQ(arrayOf(out, U2), (Cells{1, 2, 33, 4}));
}

TEST(GridSlot, ReadOnlyBoxesWithoutPostfixAndCellsTheListDoesNotReach) {
    Built b(kGrid);
    ASSERT_TRUE(b.realized);
    Slot* grid = b.slot<Slot>("Limits");
    // The device sent a list shorter than the grid: position 2 is named
    // but not reached, so no field is made for it.
    IObject* object = b.loaded(withArray(U2, {5}));
    Reference<IView> view(grid->createView(CType::recordOf(object), true));
    ASSERT_NE(view.get(), nullptr);
    EXPECT_EQ(text(view.get()), "zero|;>;");
    EXPECT_EQ(std::string(standInOf(standInGridView(view.get(), 0))->kind.c_str()),
              "fieldTextBoxView");
    // A field made over a cell the list later loses shows nothing and
    // makes the cell again when it stores.
    object = b.loaded(withArray(U2, {1, 2, 3, 4}));
    Reference<IView> full(grid->createView(CType::recordOf(object), false));
    IView* two = standInGridView(full.get(), 1);
    ASSERT_NE(two, nullptr);
    object->getPacker()->load(withArray(U2, {9}), object);
    EXPECT_EQ(shown(two), "");
    type(two, "7");
    EXPECT_EQ(cellsOf(grid, object), (Cells{9, 0, 7}));
    // A grid that is no slot of a type (a list's element) has no object
    // behind its record: it makes no grid.
    SGridMultiNumber* loose = sgridMultiNumber("E");
    unsigned long long element[8] = {0};
    EXPECT_EQ(loose->createView(element, false), nullptr);
    delete loose;
}

TEST(GridSlot, SparseBindingOfTheBuilder) {
    struct Case {
        Cells stored;
        Cells array;
        Cells read;
    };
    // Written: a pair per cell that is not 0. Read: the grid's size, all 0,
    // then the pairs whose position is inside; an odd last entry is ignored.
    Case const cases[] = {
        {{0, 7, 0, 9}, {1, 7, 3, 9}, {0, 7, 0, 9}},
        {{0, 0, 0, 0}, {}, {0, 0, 0, 0}},
    };
    Cells const readCases[][2] = {
        {{1, 7, 9, 5}, {0, 7, 0, 0}},
        {{3, 4, 2}, {0, 0, 0, 4}},
        {{}, {0, 0, 0, 0}},
    };
    for (Case const& c : cases) {
        CItem* t = citem("Grid");
        SGridMultiNumber* grid = sgridMultiNumber("G");
        grid->id(kx::u32_array_id(7), 4);
        t->add(*grid);
        t->path(1, 2);
        ASSERT_TRUE(t->realize());
        IObject* object = t->create();
        object->addRef();
        EXPECT_EQ(cellsOf(grid, object), (Cells{0, 0, 0, 0}));
        vector<unsigned int>& cells =
            *static_cast<vector<unsigned int>*>(grid->valueIn(CType::recordOf(object)));
        cells.assign(c.stored.data(), c.stored.data() + c.stored.size());
        kx::message out;
        object->getPacker()->save(out, object);
        EXPECT_EQ(arrayOf(out, 0x88000007u), c.array);
        object->getPacker()->load(out, object);
        EXPECT_EQ(cellsOf(grid, object), c.read);
        for (auto const& r : readCases) {
            object->getPacker()->load(withArray(0x88000007u, r[0]), object);
            EXPECT_EQ(cellsOf(grid, object), r[1]);
        }
        // Absent: the cells stay.
        object->getPacker()->load(kx::message(), object);
        EXPECT_EQ(cellsOf(grid, object), readCases[2][1]);
        object->release();
        t->release();
        delete t;
    }
}

TEST(GridSlot, DescriptorFaultsLeaveTheGridOut) {
    char const* const broken[] = {
        "{type:'gridmultinumber', name:'G', id:'U2', maxsize:5000}",
        "{type:'gridmultinumber', name:'G', id:'U2', maxsize:4, defsize:5000}",
        // The last "defsize" is the one that counts.
        "{type:'gridmultinumber', name:'G', id:'U2', maxsize:4, defsize:1, defsize:5000}",
        "{type:'gridmultinumber', name:'G', id:'u2', maxsize:4}",
        "{type:'gridmultinumber', name:'G', maxsize:4}",
    };
    for (char const* node : broken) {
        LogCapture log;
        Parsed p(node);
        EXPECT_EQ(slotFromNode(p.node, nullptr), nullptr) << node;
        EXPECT_TRUE(log.contains("ASSERT in")) << node;
    }
    // "defsize" counts over "maxsize".
    Built b("{path:[1], c:[{type:'gridmultinumber', name:'G', id:'U2', maxsize:4, defsize:2}]}");
    ASSERT_TRUE(b.realized);
    EXPECT_EQ(cellsOf(b.slot<Slot>("G"), b.object()), (Cells{0, 0}));
}

// --- the number table ---

unsigned int const U3 = 0x88000003u;

// The rows of the view's container: "id:From/To" each.
std::vector<std::string> rowsOf(IView* view, Built& b) {
    std::vector<std::string> out;
    ITablePane* pane = static_cast<ITablePane*>(view->cast(ITablePane::ID));
    ObjectMap* rows = pane ? asObjectMap(pane->getContainer()) : nullptr;
    if (!rows)
        return {"no container"};
    SNumberTable* table = b.slot<SNumberTable>("Ranges");
    CMap* rowType = table->rowType();
    vector<unsigned int> ids;
    rows->getIDs(ids);
    for (unsigned int id : ids) {
        IObject* row = rows->find(id);
        std::string line = std::to_string(id) + ":";
        for (unsigned int i = 0; i < rowType->slotCount(); ++i) {
            Slot* column = rowType->slotAt(i);
            line +=
                (i ? "/" : "") + std::string(column->getConvertor()
                                                 ->toString(column->valueIn(CType::recordOf(row)))
                                                 .c_str());
        }
        out.push_back(line);
    }
    return out;
}

std::string numberTable(char const* columns) {
    return std::string("{path:[1], c:[{type:'numbertable', name:'Ranges', id:'U3', c:[") + columns +
           "]}]}";
}

char const* const kTwoColumns =
    "{type:'number', name:'From', id:'u1'}, {type:'number', name:'To', id:'u2'}";

TEST(NumberTableSlot, RowsFromTheList) {
    struct Case {
        char const* columns;
        Cells list;
        std::vector<std::string> rows;
    };
    Case const cases[] = {
        {kTwoColumns, {1, 10, 20, 30, 40, 50}, {"8:1/10", "16:20/30", "24:40/50"}},
        {kTwoColumns, {}, {}},
        // A list not a multiple of the row ends with its partial row.
        {kTwoColumns, {1, 10, 20}, {"8:1/10", "12:20/0"}},
        // A row type taking no bytes ends the conversion at once.
        {"", {1, 2, 3}, {}},
        // Rows in the device's u32 words whatever the build aligns its
        // records to: an 8-byte value follows the word before it.
        {"{type:'number', name:'A', id:'u1'}, {type:'bignumber', name:'B', id:'q2'}",
         {1, 2, 3, 4, 5, 6},
         {"12:1/12884901890", "24:4/25769803781"}},
        {"{type:'number', name:'A', id:'u1'}, {type:'numberrange', name:'R', id:'u2', highid:'u3'}",
         {1, 10, 20, 2, 30, 40},
         {"12:1/10-20", "24:2/30-40"}},
        {"{type:'number', name:'A', id:'u1'}, {type:'ip6addr', name:'V6', id:'a2'}, "
         "{type:'number', name:'C', id:'u3'}",
         {1, 0x000080FEu, 0, 0, 0x01000000u, 9},
         {"24:1/fe80::1/9"}},
        // A value smaller than a word leaves the rest of its word: rows end
        // on whole words.
        {"{type:'number', name:'A', id:'u1'}, {type:'bool', name:'F', id:'b2'}",
         {5, 1, 6, 0},
         {"8:5/yes", "16:6/no"}},
    };
    for (Case const& c : cases) {
        Built b(numberTable(c.columns));
        ASSERT_TRUE(b.realized) << c.columns;
        SNumberTable* table = b.slot<SNumberTable>("Ranges");
        IObject* object = b.loaded(withArray(U3, c.list));
        Reference<IView> view(table->createView(CType::recordOf(object), false));
        ASSERT_NE(view.get(), nullptr);
        view->reload();
        EXPECT_EQ(rowsOf(view.get(), b), c.rows) << c.columns << " " << c.list.size();
        EXPECT_FALSE(view->isActive());
        EXPECT_TRUE(view->isValid());
    }
}

TEST(NumberTableSlot, ColumnsReloadAndReadOnlyRowType) {
    Built b(numberTable(kTwoColumns));
    ASSERT_TRUE(b.realized);
    SNumberTable* table = b.slot<SNumberTable>("Ranges");
    EXPECT_TRUE(table->rowType()->isReadOnly());
    IObject* object = b.loaded(withArray(U3, {1, 2, 3, 4}));
    Reference<IView> view(table->createView(CType::recordOf(object), false));
    ITablePane* pane = static_cast<ITablePane*>(view->cast(ITablePane::ID));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(caption(pane), "From;To;");
    view->reload();
    // A reload replaces the rows; the list is still written as it is.
    object->getPacker()->load(withArray(U3, {5, 6}), object);
    view->reload();
    EXPECT_EQ(rowsOf(view.get(), b), (std::vector<std::string>{"8:5/6"}));
    kx::message out;
    object->getPacker()->save(out, object);
    EXPECT_EQ(arrayOf(out, U3), (Cells{5, 6}));
}

TEST(NumberTableSlot, ColumnsThatOwnMemoryShowNoRows) {
    LogCapture log;
    Built b(
        numberTable("{type:'string', name:'Text', id:'s1'}, {type:'number', name:'N', id:'u2'}"));
    EXPECT_TRUE(log.contains("ASSERT in"));
    SNumberTable* table = b.slot<SNumberTable>("Ranges");
    ASSERT_NE(table, nullptr);
    IObject* object = b.loaded(withArray(U3, {1, 2, 3, 4}));
    Reference<IView> view(table->createView(CType::recordOf(object), false));
    view->reload();
    EXPECT_EQ(rowsOf(view.get(), b), std::vector<std::string>{});
}

TEST(NumberTableSlot, DescriptorFaultsLeaveItOut) {
    char const* const broken[] = {
        "{type:'numbertable', name:'T', c:[{type:'number', name:'A', id:'u1'}]}",
        "{type:'numbertable', name:'T', id:'U3', defsize:5000}",
        "{type:'numbertable', name:'T', id:'U3', defsize:1, defsize:5000}",
    };
    for (char const* node : broken) {
        LogCapture log;
        Parsed p(node);
        EXPECT_EQ(slotFromNode(p.node, nullptr), nullptr) << node;
        EXPECT_TRUE(log.contains("ASSERT in")) << node;
    }
}

// --- the embedded table ---

// A form pane that records its rows and switches its current object.
class FormPane : public IObjectPane {
public:
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const* name, IView* view, string const&) override {
        rows.push_back(Reference<IView>(view));
        names.push_back(std::string(name ? name : "-") + (current ? "@item" : ""));
    }
    IObject* setObject(IObject* object) override {
        IObject* previous = current;
        current = object == main ? nullptr : object;
        return previous ? previous : main;
    }
    IObject* main = nullptr;
    IObject* current = nullptr;
    std::vector<Reference<IView>> rows;
    std::vector<std::string> names;
};

char const* const kTable =
    "{path:[1], c:[{type:'number', name:'Id', id:'u9'},"
    "{type:'table', name:'Members', path:[0x40,2],"
    " c:[{type:'string', name:'Member', id:'s1'}, {type:'number', name:'Weight', id:'u2'}],"
    " views:[{type:'string', name:'Member', id:'s1'}, {type:'number', name:'Weight', id:'u2'},"
    "        {type:'cond', name:'heavy', c:[{on:'Weight', pred:{type:'number', value:[9]}}]}]}]}";

// Puts a row with these values into the container under the id, as the
// device's rows come: owned by the container.
IObject* addRow(ObjectMap* rows, CMap* type, unsigned int id, char const* member,
                unsigned int weight) {
    kx::message m;
    m.setString(kx::string_id(1), string(member));
    m.setU32(kx::u32_id(2), weight);
    IObject* row = type->create();
    row->getPacker()->load(m, row);
    row->setOwner(rows);
    rows->addLocal(id, row);
    return row;
}

TEST(EmbeddedTableSlot, ItemFieldsFollowTheSelectedRow) {
    Built b(kTable);
    ASSERT_TRUE(b.realized);
    STable* table = b.slot<STable>("Members");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->itemType()->conditions().size(), 1u);
    ASSERT_NE(table->itemType()->path(), nullptr);
    EXPECT_EQ(table->itemType()->path()[0], 0x40u);
    EXPECT_EQ(table->itemType()->path()[1], 2u);
    FormPane pane;
    pane.main = b.object();
    Views views(b.type->slotCount());
    b.type->addViews(&pane, pane.main, false, views);
    EXPECT_EQ(pane.names,
              (std::vector<std::string>{"Id", "Members", "Member@item", "Weight@item"}));
    EXPECT_EQ(pane.current, nullptr);
    IView* view = views.at(table->index());
    ASSERT_EQ(view, pane.rows[1].get());
    ITablePane* tablePane = static_cast<ITablePane*>(view->cast(ITablePane::ID));
    ASSERT_NE(tablePane, nullptr);
    EXPECT_EQ(caption(tablePane), "Member;Weight;");
    EXPECT_FALSE(view->isActive());
    EXPECT_TRUE(view->isValid());
    ObjectMap* rows = asObjectMap(tablePane->getContainer());
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->isReadOnly());
    addRow(rows, table->mapType(), 3, "alpha", 5);
    IObject* beta = addRow(rows, table->mapType(), 7, "beta", 7);
    addRow(rows, table->mapType(), 9, "gamma", 9);
    IView* member = pane.rows[2].get();
    IView* weight = pane.rows[3].get();
    // Nothing stores the item: its fields offer no editing.
    for (IView* field : {member, weight}) {
        ASSERT_NE(standInOf(field), nullptr);
        EXPECT_EQ(standInOf(field)->kind, string("fieldTextBoxView")) << "a read-only box";
    }

    // The lowest selected id fills the fields.
    ASSERT_TRUE(selectInStandInTable(tablePane, {7, 9}));
    EXPECT_EQ(shown(member), "beta");
    EXPECT_EQ(shown(weight), "7");
    // The selected row's later change follows.
    kx::message change;
    change.setString(kx::string_id(1), string("beta2"));
    beta->getPacker()->load(change, beta);
    rows->changed(beta);
    EXPECT_EQ(shown(member), "beta2");
    // Another row: the first is no longer watched.
    ASSERT_TRUE(selectInStandInTable(tablePane, {3}));
    EXPECT_EQ(shown(member), "alpha");
    change.setString(kx::string_id(1), string("beta3"));
    beta->getPacker()->load(change, beta);
    rows->changed(beta);
    EXPECT_EQ(shown(member), "alpha");
    // Nothing selected, or a key the table lost: the fields are cleared.
    ASSERT_TRUE(selectInStandInTable(tablePane, {}));
    EXPECT_EQ(shown(member), "");
    EXPECT_EQ(shown(weight), "0");
    ASSERT_TRUE(selectInStandInTable(tablePane, {4}));
    EXPECT_EQ(shown(member), "");
}

// The item fields show the whole row, not only what a write of it would
// send: a read-only column, a field without a column and a column its
// condition hides all reach the item.
TEST(EmbeddedTableSlot, ItemFieldsShowTheWholeRow) {
    Built b(
        "{path:[1], c:[{type:'table', name:'Ports', path:[0x40,3],"
        " c:[{type:'string', name:'Port', id:'s1'},"
        "    {type:'number', name:'Weight', id:'u2', ro:1},"
        "    {type:'string', name:'Address', id:'s3', ro:1, width:0xFFFFFFFF},"
        "    {type:'number', name:'Level', id:'u4', on:'light'},"
        "    {type:'cond', name:'light', hide:1,"
        "     c:[{on:'Weight', pred:{type:'number', value:[1]}}]}],"
        " views:[{type:'string', name:'Port', id:'s1'}, {type:'number', name:'Weight', id:'u2'},"
        "        {type:'string', name:'Address', id:'s3'}, {type:'number', name:'Level', "
        "id:'u4'}]}]}");
    ASSERT_TRUE(b.realized);
    STable* table = b.slot<STable>("Ports");
    ASSERT_NE(table, nullptr);
    FormPane pane;
    pane.main = b.object();
    Views views(b.type->slotCount());
    b.type->addViews(&pane, pane.main, false, views);
    ASSERT_EQ(pane.rows.size(), 5u);
    ITablePane* tablePane = static_cast<ITablePane*>(pane.rows[0]->cast(ITablePane::ID));
    ASSERT_NE(tablePane, nullptr);
    ObjectMap* rows = asObjectMap(tablePane->getContainer());
    ASSERT_NE(rows, nullptr);
    kx::message m;
    m.setString(kx::string_id(1), string("ether1"));
    m.setU32(kx::u32_id(2), 7);
    m.setString(kx::string_id(3), string("02:11:22:33:44:55"));
    m.setU32(kx::u32_id(4), 3);
    IObject* row = table->mapType()->create();
    row->getPacker()->load(m, row);
    row->setOwner(rows);
    rows->addLocal(5, row);

    ASSERT_TRUE(selectInStandInTable(tablePane, {5}));
    struct Case {
        unsigned int row;
        char const* shows;
    } const cases[] = {{1, "ether1"}, {2, "7"}, {3, "02:11:22:33:44:55"}, {4, "3"}};
    for (Case const& c : cases)
        EXPECT_EQ(shown(pane.rows[c.row].get()), c.shows) << pane.names[c.row];
}

// An owner that counts the listeners of its objects and tells them of a
// change.
class CountingOwner : public IObjectOwner {
public:
    void addListener(IObject*, EventListener* listener) override {
        ++adds;
        listeners.push_back(Reference<EventListener>(listener));
    }
    void removeListener(IObject*, EventListener* listener) override {
        ++removes;
        for (unsigned int i = 0; i < listeners.size(); ++i)
            if (listeners[i].get() == listener) {
                listeners.erase(listeners.begin() + i);
                break;
            }
    }
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return string(); }
    void changed(IObject*) override {
        std::vector<Reference<EventListener>> told(listeners);
        for (Reference<EventListener> const& listener : told)
            listener->onEvent(nullptr);
    }
    int adds = 0;
    int removes = 0;
    std::vector<Reference<EventListener>> listeners;
};

// The selected row is watched once while the table shows: its changes do
// not drop and take the watch again (with a map the table no longer
// listens to, that ended and restarted its subscription at each change),
// and a hidden table lets the row go and reads it again when shown.
TEST(EmbeddedTableSlot, TheSelectedRowIsWatchedOnceAndOnlyWhileTheTableShows) {
    Built b(kTable);
    ASSERT_TRUE(b.realized);
    STable* table = b.slot<STable>("Members");
    FormPane pane;
    pane.main = b.object();
    Views views(b.type->slotCount());
    b.type->addViews(&pane, pane.main, false, views);
    ITablePane* tablePane = static_cast<ITablePane*>(pane.rows[1]->cast(ITablePane::ID));
    ASSERT_NE(tablePane, nullptr);
    ObjectMap* rows = asObjectMap(tablePane->getContainer());
    IObject* beta = addRow(rows, table->mapType(), 7, "beta", 7);
    Reference<CountingOwner> owner(new CountingOwner);
    beta->setOwner(owner.get());
    IView* member = pane.rows[2].get();

    ASSERT_TRUE(selectInStandInTable(tablePane, {7}));
    EXPECT_EQ(owner->adds, 1);
    kx::message change;
    change.setString(kx::string_id(1), string("beta2"));
    beta->getPacker()->load(change, beta);
    owner->changed(beta);
    owner->changed(beta);
    EXPECT_EQ(shown(member), "beta2");
    EXPECT_EQ(owner->adds, 1) << "the watch was taken again";
    EXPECT_EQ(owner->removes, 0);

    ASSERT_TRUE(showStandInTable(tablePane, false));
    EXPECT_EQ(owner->removes, 1);
    EXPECT_TRUE(owner->listeners.empty());
    ASSERT_TRUE(selectInStandInTable(tablePane, {7}));
    EXPECT_EQ(owner->adds, 1) << "watched while hidden";
    change.setString(kx::string_id(1), string("beta3"));
    beta->getPacker()->load(change, beta);

    ASSERT_TRUE(showStandInTable(tablePane, true));
    EXPECT_EQ(shown(member), "beta3");
    EXPECT_EQ(owner->adds, 2);
    EXPECT_EQ(owner->listeners.size(), 1u);
    // Let go before the owner goes.
    ASSERT_TRUE(selectInStandInTable(tablePane, {}));
    EXPECT_TRUE(owner->listeners.empty());
    beta->setOwner(rows);
}

TEST(EmbeddedTableSlot, BuilderAndFaults) {
    STable* built = stable();
    EXPECT_EQ(std::string(built->name()), "");
    built->path(0x40, 2);
    ASSERT_NE(built->mapType()->path(), nullptr);
    EXPECT_EQ(built->mapType()->path()[2], 0xFFFFFFFFu);
    EXPECT_TRUE(built->mapType()->isReadOnly());
    delete built;
    char const* const broken[] = {
        "{type:'table', name:'T', c:[{type:'number', name:'A', id:'u1'}]}",
        "{type:'table', name:'T', path:[], c:[{type:'number', name:'A', id:'u1'}]}",
    };
    for (char const* node : broken) {
        LogCapture log;
        Parsed p(node);
        EXPECT_EQ(slotFromNode(p.node, nullptr), nullptr) << node;
        EXPECT_TRUE(log.contains("ASSERT in")) << node;
    }
}

} // namespace
