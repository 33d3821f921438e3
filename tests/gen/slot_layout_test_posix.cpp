// The layout, label, filter and toolbar slots over descriptor nodes: what
// their nodes set, the form layout they ask of their type and the faults
// that refuse it, the rows they give a form (tabs, grid cells, grids,
// groups, decks, toolbars with gaps) and the show counts of those rows, the
// group's derived on/off value, the group and deck columns, and the table
// filter's choices, accept and prepare. Panes and tables are recording
// fakes; views and columns are the native build's stand-ins.
#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_filter.h"
#include "gen/slot_labels.h"
#include "gen/slot_layout.h"
#include "gen/slot_toolbar.h"
#include "gen/views.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "objwin/quiet_table_pane.h"
#include "objwin/field_section.h"
#include "objwin/object_grid.h"
#include "objwin/object_pane.h"
#include "objwin/sub_object_list.h"
#include "objwin/table_pane.h"
#include "objwin/table_pane_filter.h"
#include "uik/enumeration.h"
#include "widgets/table_column.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A container type read from a descriptor node, realized, with objects.
struct Built {
    // Parses the text and, only when a node came out, sets the type up from it before adding its
    // slots, then realizes it. A failed parse leaves realized false and the type without slots.
    // The fault tests rely on realized staying false when realize refuses the type.
    explicit Built(std::string const& text) : parsed(text), type(ctype()) {
        if (!parsed.node)
            return;
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        realized = type->realize();
    }
    // Releases each object taken through object(), balancing its addRef, before the type that made
    // them is released and deleted.
    ~Built() {
        for (IObject* object : objects)
            object->release();
        type->release();
        delete type;
    }
    // Each call makes a fresh object and holds a reference until the Built dies. objects[0] is
    // therefore the first form's object, whose record later tests change behind a form.
    IObject* object() {
        IObject* made = type->create();
        made->addRef();
        objects.push_back(made);
        return made;
    }
    // Walks every slot by position, so it also finds tabs and cells that the type's own name
    // look-up skips. It returns null when no slot has the name. The cast is unchecked, so the
    // caller must ask for the right slot kind.
    template <class S> S* slot(char const* name) {
        for (unsigned int i = 0; i < type->slotCount(); ++i) {
            Slot* s = type->slotAt(i);
            if (s && s->name() && std::string(s->name()) == name)
                return static_cast<S*>(s);
        }
        return nullptr;
    }
    // Hands back a writable reference into the object's record at the slot's place, so tests can
    // set or read a number. The slot must hold an unsigned int.
    static unsigned int& number(IObject* object, Slot* slot) {
        return *static_cast<unsigned int*>(slot->valueIn(CType::recordOf(object)));
    }
    Parsed parsed;
    CType* type;
    bool realized = false;
    std::vector<IObject*> objects;
};

// Copies the library vector into a std::vector so EXPECT_EQ can compare and print it.
template <class T> std::vector<T> asStd(vector<T> const& v) {
    return std::vector<T>(v.begin(), v.end());
}

// Gives "?" when nothing describes the made object; describe and RecordingList use that to tell
// described views from plain ones.
std::string kindOf(IBase* made) {
    StandIn const* s = standInOf(made);
    return s ? std::string(s->kind.c_str()) : std::string("?");
}

std::string captionOf(IBase* made) {
    StandIn const* s = standInOf(made);
    return s ? std::string(s->caption.c_str()) : std::string("?");
}

// The operations every recording view answers alike.
template <class Base> class QuietView : public Base {
public:
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {}
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}
};

// The calls every recording part of a form writes, in order.
typedef std::vector<std::string> Calls;

// Formats a view as "kind:caption", or "view" when it has no kind. For example, a number field
// named a reads "fieldNumberView:a".
std::string describe(IView* view) {
    return kindOf(view) == "?" ? "view" : kindOf(view) + ":" + captionOf(view);
}

// Writes one "grid" call per placed view and "next" per cell step. It keeps every view in views so
// it outlives the call.
class RecordingGrid : public QuietView<ObjectGrid> {
public:
    explicit RecordingGrid(Calls& calls) : m_calls(calls) {}
    void nextCell() override { m_calls.push_back("next"); }
    void addView(IView* view, string const& caption) override {
        Reference<IView> hold(view);
        views.push_back(Reference<IView>(view));
        m_calls.push_back("grid " + describe(view) + "|" + caption.c_str());
    }
    // The condition is dropped, so a conditional view records exactly like a plain one.
    void addView(IView* view, ConditionGroup*, string const& caption) override {
        addView(view, caption);
    }
    std::vector<Reference<IView>> views;

private:
    Calls& m_calls;
};

// Deck pane list: records value cases as "case 1 3" and test cases as "case test". It keeps the
// test function with its context so a test can call it later against a record.
class RecordingList : public QuietView<SubObjectList> {
public:
    explicit RecordingList(Calls& calls) : m_calls(calls) {}
    void addCase(vector<unsigned int> const& values) override {
        std::string text = "case";
        for (unsigned int v : values)
            text += " " + std::to_string(v);
        m_calls.push_back(text);
    }
    void addCase(SubListCaseTest test, void* context) override {
        tests.push_back({test, context});
        m_calls.push_back("case test");
    }
    void addObjectGrid(string const&, unsigned int) override {}
    // Only views with a kind are written, so plain views added to a deck leave no call.
    void addView(IView* view, string const&) override {
        Reference<IView> hold(view);
        views.push_back(Reference<IView>(view));
        if (kindOf(view) != "?")
            m_calls.push_back("list " + describe(view));
    }
    void addView(IView* view, ConditionGroup*, string const& caption) override {
        addView(view, caption);
    }
    IObject* setObject(IObject*) override { return nullptr; }
    void choose() override {}
    std::vector<std::pair<SubListCaseTest, void*>> tests;
    std::vector<Reference<IView>> views;

private:
    Calls& m_calls;
};

// Group box: records boxed views as "box ..." and header switching. Optional additions record
// nothing.
class RecordingSection : public QuietView<FieldSection> {
public:
    explicit RecordingSection(Calls& calls) : m_calls(calls) {}
    void addView(IView* view, string const& caption) override {
        Reference<IView> hold(view);
        views.push_back(Reference<IView>(view));
        m_calls.push_back("box " + describe(view) + "|" + caption.c_str());
    }
    void addOptional(unsigned char*, IView*, string const&) override {}
    void addView(IView* view, ConditionGroup*, string const& caption) override {
        addView(view, caption);
    }
    void addOptional(unsigned char*, IView*, ConditionGroup*, string const&) override {}
    void addOptionalField(IConvertor*, void*) override {}
    void setHeaderEnabled(bool enabled) override {
        m_calls.push_back(enabled ? "header on" : "header off");
    }
    bool isExpanded() override { return true; }
    std::vector<Reference<IView>> views;

private:
    Calls& m_calls;
};

// Records the rows and layout requests of a form; tabbed answers the
// tabbed-pane interface.
class RecordingPane : public IObjectPane {
public:
    explicit RecordingPane(bool tabbed = false) : m_tabbed(tabbed) {}
    // Answers id 11 with itself only when built tabbed; every other id goes to the base pane.
    void* cast(unsigned int id) override {
        if (id == 11)
            return m_tabbed ? this : nullptr;
        return IObjectPane::cast(id);
    }
    IView* lookupView(char const*, void*) override { return nullptr; }
    // While a deck redirect is set, the view goes to that deck's list and no row is written.
    // Otherwise the row reads "row name kind:caption|postfix", using "-" for a null name and
    // dropping "|postfix" when it is empty. For example, "row - fieldSeparatorView:".
    void addView(char const* name, IView* view, string const& postfix) override {
        Reference<IView> hold(view);
        if (m_redirect) {
            m_redirect->addView(view, postfix);
            return;
        }
        rows.push_back(Reference<IView>(view));
        calls.push_back(std::string("row ") + (name ? name : "-") + " " + describe(view) +
                        (postfix.empty() ? "" : "|" + std::string(postfix.c_str())));
    }
    // The second number is the page's priority, so "tab One 3" is a page with priority 3.
    void addFieldTab(string const& title, unsigned int order) override {
        calls.push_back("tab " + std::string(title.c_str()) + " " + std::to_string(order));
    }
    void useFieldTab(string const& title) override {
        calls.push_back("use tab " + std::string(title.c_str()));
    }
    void addGridCell() override { calls.push_back("cell"); }
    // Each grid replaces the last one in grid, so only the latest grid stays reachable from the
    // test.
    ObjectGrid* addObjectGrid(string const& title, unsigned int columns) override {
        calls.push_back("grid " + std::string(title.c_str()) + " " + std::to_string(columns));
        grid = new RecordingGrid(calls);
        return grid.get();
    }
    // A deck placed after a view records that view; the committed-value overloads record the
    // member's offset instead.
    SubObjectList* addSubList(IView* view) override {
        calls.push_back("deck after " + describe(view));
        return newList();
    }
    SubObjectList* addSubList(IObject*, member const& field) override {
        calls.push_back("deck on committed @" + std::to_string(field.offset));
        return newList();
    }
    SubObjectList* addSubListTab(string const& title, IView* view) override {
        calls.push_back("deck tab " + std::string(title.c_str()) + " after " + describe(view));
        return newList();
    }
    SubObjectList* addSubListTab(string const& title, IObject*, member const& field) override {
        calls.push_back("deck tab " + std::string(title.c_str()) + " on committed @" +
                        std::to_string(field.offset));
        return newList();
    }
    // A non-null list starts sending rows into the deck ("into deck"); null ends it ("back").
    // Every deck pane is therefore wrapped in this pair.
    void setRedirect(SubObjectList* list) override {
        m_redirect = list;
        calls.push_back(list ? "into deck" : "back");
    }
    // Keeps the pointer the section edits, so a test can check that it is the group's own byte.
    FieldSection* addSection(string const& title, bool* expanded) override {
        calls.push_back("section " + std::string(title.c_str()));
        sectionValue = expanded;
        section = new RecordingSection(calls);
        return section.get();
    }

    Calls calls;
    std::vector<Reference<IView>> rows;
    Reference<RecordingGrid> grid;
    Reference<RecordingList> list;
    Reference<RecordingSection> section;
    bool* sectionValue = nullptr;

private:
    // Each new deck list replaces the previous one, so list always holds the last deck's list.
    SubObjectList* newList() {
        list = new RecordingList(calls);
        return list.get();
    }
    bool m_tabbed;
    SubObjectList* m_redirect = nullptr;
};

// Fills a form with the type's fields for one object.
Calls formOf(Built& b, RecordingPane& pane, bool readOnly = false) {
    // Adds the type's views for one new object. It returns every call the pane has recorded so
    // far, so a second form on the same pane would add to the first.
    IObject* object = b.object();
    b.type->addViews(&pane, object, readOnly);
    return pane.calls;
}

// Records columns and the filter a table pane is given.
class RecordingTable : public QuietTablePane {
public:
    // Keeps each column with its title, width and visibility. The other string and the filter
    // factory are ignored.
    void addColumn(IColumn* column, string const& title, unsigned int width, string const&,
                   bool visible, IFilterFactory*) override {
        columns.push_back(Reference<IColumn>(column));
        titles.push_back(title.c_str());
        widths.push_back(width);
        visibles.push_back(visible);
    }
    // Keeps the filter and its list of choices so tests can call accept and prepare.
    void setFilter(ITableFilter* f, IEnum* values) override {
        filter = f;
        choices = values;
    }

    std::vector<Reference<IColumn>> columns;
    std::vector<std::string> titles;
    std::vector<unsigned int> widths;
    std::vector<bool> visibles;
    Reference<ITableFilter> filter;
    Reference<IEnum> choices;
};

// --- descriptor keys ---

TEST(LayoutSlots, DescriptorKeys) {
    // One container of every layout kind. Deck pane two refers to condition c, which is declared
    // after the deck, and the filter entry "no on" has no condition.
    Built b("{path:[1], c:["
            "{type:'tab', name:'T', priority:7, combine:1},"
            "{type:'tab', name:'I', inline:1},"
            "{type:'grid', name:'G0', cols:0, c:[{type:'number', name:'x', id:'u1'}]},"
            "{type:'grid', name:'G', c:[{type:'number', name:'y', id:'u2'}, {type:'nothing'}]},"
            "{type:'deck', name:'D', selon:'y', oncommitted:1, panes:["
            "  {vals:[1, 3], c:[{type:'number', name:'a', id:'u3'}]},"
            "  {on:'c', c:[{type:'number', name:'b', id:'u4'}, {type:'number', name:'a'}]}]},"
            "{type:'cond', name:'c', c:[{on:'y', pred:{type:'number', value:[2]}}]},"
            "{type:'toolbar', name:'tb', c:[{type:'label', name:'l'}, {type:'nothing'}]},"
            "{type:'filter', name:'f', filteron:'y', conds:[{name:'C', on:'c'}, {name:'no on'}]},"
            "{type:'separator', ro:0}]}");
    ASSERT_TRUE(b.realized);
    STab* t = b.slot<STab>("T");
    EXPECT_EQ(t->priority(), 7u);
    EXPECT_TRUE(t->combines());
    EXPECT_TRUE(b.slot<STab>("I")->isInline());
    // With no cols key, G expects 2 columns. G keeps one child because the nothing node adds no
    // slot.
    EXPECT_EQ(b.slot<SGrid>("G0")->columns(), 1u); // "cols" 0 counts as 1
    EXPECT_EQ(b.slot<SGrid>("G")->columns(), 2u);
    EXPECT_EQ(b.slot<SGrid>("G")->children().size(), 1u);
    SDeck* d = b.slot<SDeck>("D");
    EXPECT_TRUE(d->followsCommitted());
    EXPECT_EQ(d->selector(), b.slot<Slot>("y"));
    ASSERT_EQ(d->panes().size(), 2u);
    EXPECT_EQ(asStd(d->panes()[0]->values), (std::vector<unsigned int>{1, 3}));
    EXPECT_EQ(d->panes()[1]->condition, b.type->findCondition("c"));
    // Two panes hold an "a"; the look-up answers the first pane's slot.
    EXPECT_EQ(d->lookupSlot("a"), d->panes()[0]->slots[0]);
    EXPECT_EQ(d->lookupSlot("b"), d->panes()[1]->slots[0]);
    EXPECT_EQ(b.slot<SToolbar>("tb")->children().size(), 1u);
    SFilter* f = b.slot<SFilter>("f");
    // The entry without "on" is left out, so one entry remains.
    ASSERT_EQ(f->entries().size(), 1u);
    EXPECT_STREQ(f->entries()[0].label, "C");
    EXPECT_EQ(f->filterSlot(), b.slot<Slot>("y"));
    // Separators are read-only whatever the node says; tabs and cells are
    // skipped by name look-ups.
    std::unique_ptr<Slot> separator(sseparator());
    // Tested on a freshly made separator rather than the descriptor's one.
    EXPECT_TRUE(separator->isReadOnly());
    EXPECT_EQ(b.type->slot("T"), nullptr);
}

TEST(LayoutSlots, FormLayoutFromTabsAndCells) {
    // Each row pairs the slots a type holds with the layout number formLayout must give. A cell
    // wins over a later tab (2), and an inline tab counts as none (0).
    struct Case {
        char const* slots;
        unsigned int layout;
    } const cases[] = {
        {"{type:'tab', name:'a'}", 1}, {"{type:'tab', name:'a', inline:1}", 0},
        {"{type:'gridcell'}", 2},      {"{type:'gridcell'}, {type:'tab', name:'a'}", 2},
        {"{type:'separator'}", 0},
    };
    for (Case const& c : cases) {
        Built b(std::string("{c:[") + c.slots + "]}");
        EXPECT_TRUE(b.realized) << c.slots;
        EXPECT_EQ(b.type->formLayout(), c.layout) << c.slots;
    }
}

TEST(LayoutSlots, DescriptorFaultsRefuseTheType) {
    // Each descriptor must make realize refuse the type, logging both the named fault and an
    // assertion from a gen/slot_ source.
    struct Case {
        char const* slots;
        char const* log;
    } const cases[] = {
        {"{type:'deck', selon:'gone', panes:[{vals:[1]}]}", "no selector slot gone"},
        {"{type:'deck', oncommitted:1, panes:[{on:'gone'}]}", "no condition gone"},
        {"{type:'deck', oncommitted:1, panes:[{vals:[1]}]}", "needs a selector"},
        {"{type:'group', name:'g', keys:['z'], c:[{type:'number', name:'a', id:'u1'}]}",
         "no sgroup slot for key z"},
        {"{type:'filter', conds:[{name:'A', on:'gone'}]}", "no condition gone"},
        {"{type:'filter', filteron:'gone'}", "no slot gone"},
    };
    for (Case const& c : cases) {
        LogCapture log;
        // A valid number slot comes first, so the refusal can only come from the case's own slot.
        Built b(std::string("{path:[1], c:[{type:'number', name:'n', id:'u9'},") + c.slots + "]}");
        EXPECT_FALSE(b.realized) << c.slots;
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        EXPECT_TRUE(log.contains("ASSERT in gen/slot_")) << log.text();
    }
}

// pane(1, 3) opens a pane and add chains into it. onCommitted returns the deck for chaining, and
// pane("c") keeps only the condition's name, since nothing is realized. The deck belongs to no
// type, so the test deletes it.
TEST(LayoutSlots, DeckBuildersFillTheLastPane) {
    SDeck* deck = sdeck("d");
    Slot* a = slabel("A");
    Slot* b = slabel("B");
    deck->pane(1, 3).add(*a).add(*b);
    ASSERT_EQ(deck->panes().size(), 1u);
    EXPECT_EQ(asStd(deck->panes()[0]->values), (std::vector<unsigned int>{1, 3}));
    EXPECT_EQ(asStd(deck->panes()[0]->slots), (std::vector<Slot*>{a, b}));
    deck->onCommitted(true).pane("c");
    EXPECT_STREQ(deck->panes()[1]->conditionName, "c");
    delete deck;
}

// --- the group's value ---

char const* const DERIVED_GROUP = "{path:[1], c:[{type:'group', name:'g', c:["
                                  "{type:'number', name:'a', id:'u1'},"
                                  "{type:'number', name:'b', id:'u2'}]}]}";

// The group has no id of its own, so its on/off byte is derived. Loading u32 id 2 = 9 fills b, and
// the byte turns on (1).
TEST(GroupSlot, WithoutKeyIsOnWhileAnyChildIs) {
    Built b(DERIVED_GROUP);
    ASSERT_TRUE(b.realized);
    SGroup* g = b.slot<SGroup>("g");
    EXPECT_FALSE(g->ownsKey());
    EXPECT_FALSE(g->needsId());
    IObject* object = b.object();
    unsigned char* on = static_cast<unsigned char*>(g->valueIn(CType::recordOf(object)));
    kx::message in;
    in.setU32(kx::u32_id(2), 9);
    object->getPacker()->load(in, object);
    EXPECT_EQ(*on, 1);
    EXPECT_EQ(Built::number(object, b.slot<Slot>("b")), 9u);
    // While on, the group's text is "0". Once the byte is cleared it is empty, and saving strips
    // both children's keys, even id 2, which was already in the message.
    EXPECT_EQ(g->toString(CType::recordOf(object)), string("0"));
    // Off: the children's keys leave the message.
    *on = 0;
    kx::message out;
    out.setU32(kx::u32_id(2), 9);
    object->getPacker()->save(out, object);
    EXPECT_FALSE(out.hasU32(kx::u32_id(1)));
    EXPECT_FALSE(out.hasU32(kx::u32_id(2)));
    EXPECT_EQ(g->toString(CType::recordOf(object)), string());
}

// g owns the bool key b5, k names child c as its key, and i has a u32 id with no children.
TEST(GroupSlot, OwnKeyAndKeySlots) {
    Built b(
        "{path:[1], c:[{type:'group', name:'g', id:'b5', c:[{type:'number', name:'a', id:'u1'}]},"
        "{type:'group', name:'k', keys:['c'], c:[{type:'number', name:'c', id:'u3'}]},"
        "{type:'group', name:'i', id:'u6', c:[]}]}");
    ASSERT_TRUE(b.realized);
    SGroup* g = b.slot<SGroup>("g");
    EXPECT_TRUE(g->ownsKey());
    IObject* object = b.object();
    kx::message in;
    // Loading bool id 5 = true switches g on, and its child a loads 4 in the same pass.
    in.setBool(kx::bool_id(5), true);
    in.setU32(kx::u32_id(1), 4);
    object->getPacker()->load(in, object);
    EXPECT_EQ(*static_cast<unsigned char*>(g->valueIn(CType::recordOf(object))), 1);
    EXPECT_EQ(Built::number(object, b.slot<Slot>("a")), 4u);
    SGroup* k = b.slot<SGroup>("k");
    // A group keyed by its child has no field of its own and one key slot.
    EXPECT_EQ(k->getField(), nullptr);
    EXPECT_EQ(k->keySlots().size(), 1u);
    // Only a bool key switches a group.
    EXPECT_EQ(b.slot<SGroup>("i")->getField() != nullptr, true); // derived, not the u32 key
    EXPECT_FALSE(b.slot<SGroup>("i")->ownsKey());
}

// --- columns ---

TEST(GroupSlot, ColumnTitles) {
    // Each case lists the column titles a group gives and the kind of its first column. A named
    // group with several children prefixes "g/"; with one column left (the separator adds none)
    // the title is plain "a". A keyed unnamed group gives text columns, and the width 0xFFFFFFFF
    // case gives no column.
    struct Case {
        char const* group;
        std::vector<std::string> titles;
        char const* kind;
    } const cases[] = {
        {"{type:'group', name:'g', c:[{type:'number', name:'a', id:'u1'},"
         "{type:'number', name:'b', id:'u2'}]}",
         {"g/a", "g/b"},
         "fieldConditionalColumn"},
        {"{type:'group', name:'g', c:[{type:'number', name:'a', id:'u1'}, {type:'separator'}]}",
         {"a"},
         "fieldConditionalColumn"},
        {"{type:'group', c:[{type:'number', name:'a', id:'u1'}, {type:'number', name:'b', "
         "id:'u2'}],"
         " keys:['a']}",
         {"a", "b"},
         "fieldTextColumn"},
        {"{type:'group', name:'g', width:0xFFFFFFFF, c:[{type:'number', name:'a', id:'u1'}]}",
         {},
         ""},
    };
    for (Case const& c : cases) {
        Built b(std::string("{path:[1], c:[") + c.group + "]}");
        RecordingTable table;
        b.type->addColumns(&table);
        EXPECT_EQ(table.titles, c.titles) << c.group;
        // The kind is checked only when a column was added.
        if (!table.columns.empty()) {
            EXPECT_EQ(kindOf(table.columns[0]), c.kind) << c.group;
        }
    }
}

// A slot that shows a same-named slot again.
class AliasSlot : public Slot {
public:
    // The alias has only a name; isAlias marks it as showing the same-named slot again.
    explicit AliasSlot(char const* name) { setName(name); }
    bool isAlias() override { return true; }
};

TEST(DeckSlot, ColumnsFollowTheSelector) {
    // Panes for [1] and [2, 3]; the second shows a through a same-named
    // alias, so one column serves all three values.
    CType* type = ctype();
    // The path is copied into the type before any slot is added.
    unsigned int const path[] = {1, 0xFFFFFFFFu};
    type->setPath(copyPath(path));
    Parsed a("{type:'number', name:'a', id:'u2', width:40}");
    Parsed c("{type:'number', name:'c', id:'u3'}");
    Parsed sel("{type:'number', name:'sel', id:'u1'}");
    type->add(*slotFromNode(sel.node, nullptr));
    SDeck* deck = sdeck("d");
    deck->selectOn("sel");
    deck->pane(1).add(*slotFromNode(a.node, nullptr));
    // Pane two shows a through the alias and adds c; pane one has only a.
    deck->pane(2, 3).add(*new AliasSlot("a")).add(*slotFromNode(c.node, nullptr));
    type->add(*deck);
    ASSERT_TRUE(type->realize());
    RecordingTable table;
    type->addColumns(&table);
    // One "a" column serves both panes, and its width 40 comes from pane one's a.
    EXPECT_EQ(table.titles, (std::vector<std::string>{"sel", "a", "c"}));
    EXPECT_EQ(table.widths[1], 40u);
    std::string shown;
    // Selector 1 shows a=11 and no c. Selectors 2 and 3 reach a through the alias and show c.
    // Selector 4 matches no pane, so both cells are empty, giving "11/ 12/22 13/23 / ".
    for (unsigned int selector = 1; selector <= 4; ++selector) {
        IObject* row = type->create();
        row->addRef();
        unsigned char* record = CType::recordOf(row);
        *static_cast<unsigned int*>(type->slot("sel")->valueIn(record)) = selector;
        *static_cast<unsigned int*>(type->slot("a")->valueIn(record)) = 10 + selector;
        *static_cast<unsigned int*>(type->slot("c")->valueIn(record)) = 20 + selector;
        shown += std::string(table.columns[1]->toString(row).c_str()) + "/" +
                 table.columns[2]->toString(row).c_str() + " ";
        if (selector == 4) {
            // A row whose selector matches no pane has NO_ROW_CATEGORY in the deck's column.
            EXPECT_EQ(table.columns[1]->getCategory(row), NO_ROW_CATEGORY);
        }
        row->release();
    }
    EXPECT_EQ(shown, "11/ 12/22 13/23 / ");
    type->release();
    delete type;
}

TEST(DeckSlot, AnAliasOutlivesATableThatDropsItsColumns) {
    // A table with no pane keeps none of the columns it is given; a later
    // pane's alias still reaches the first pane's column.
    class DroppingTable : public RecordingTable {
    public:
        // Drops every column as soon as it is given, keeping only titles.
        void addColumn(IColumn* column, string const& title, unsigned int, string const&, bool,
                       IFilterFactory*) override {
            Reference<IColumn> drop(column);
            titles.push_back(title.c_str());
        }
    };
    CType* type = ctype();
    unsigned int const path[] = {1, 0xFFFFFFFFu};
    type->setPath(copyPath(path));
    Parsed sel("{type:'number', name:'sel', id:'u1'}");
    Parsed a("{type:'number', name:'a', id:'u2'}");
    type->add(*slotFromNode(sel.node, nullptr));
    SDeck* deck = sdeck("d");
    deck->selectOn("sel");
    deck->pane(1).add(*slotFromNode(a.node, nullptr));
    deck->pane(2).add(*new AliasSlot("a"));
    type->add(*deck);
    ASSERT_TRUE(type->realize());
    DroppingTable table;
    type->addColumns(&table);
    // The alias adds no column of its own; the test also shows addColumns finishes with the
    // columns gone.
    EXPECT_EQ(table.titles, (std::vector<std::string>{"sel", "a"}));
    type->release();
    delete type;
}

TEST(DeckSlot, ConditionPaneColumnsFollowTheCondition) {
    // Deck with one pane shown while condition big holds. The condition tests n against 5.
    Built b("{path:[1], c:[{type:'number', name:'n', id:'u1'},"
            "{type:'cond', name:'big', c:[{on:'n', pred:{type:'number', value:[5]}}]},"
            "{type:'deck', oncommitted:1, panes:[{on:'big', c:[{type:'number', name:'x', "
            "id:'u2'}]}]}]}");
    ASSERT_TRUE(b.realized);
    RecordingTable table;
    b.type->addColumns(&table);
    ASSERT_EQ(table.titles, (std::vector<std::string>{"n", "x"}));
    std::string shown;
    // n=5 satisfies big and shows x=7; n=4 leaves the cell empty, so the result is "7;;".
    for (unsigned int n : {5u, 4u}) {
        IObject* row = b.object();
        Built::number(row, b.slot<Slot>("n")) = n;
        Built::number(row, b.type->slot("x")) = 7;
        shown += std::string(table.columns[1]->toString(row).c_str()) + ";";
    }
    EXPECT_EQ(shown, "7;;");
}

// --- forms ---

TEST(LayoutForms, TabsSeparatorsLabelsAndCells) {
    // Tab One with priority 3, a separator, a public and a non-public label, an inline tab, a tab
    // that combines into One, a named cell and an unnamed cell.
    Built b("{path:[1], c:["
            "{type:'tab', name:'One', priority:3},"
            "{type:'separator'},"
            "{type:'label', name:'Read me'},"
            "{type:'label', name:'Secret', nonpublic:1},"
            "{type:'tab', name:'Head', inline:1},"
            "{type:'tab', name:'One', combine:1},"
            "{type:'gridcell', name:'Cell'},"
            "{type:'gridcell'}]}");
    RecordingPane pane(true);
    // The non-public label adds no row. The inline tab becomes a heading row, and the combining
    // tab reuses One with "use tab" rather than a new page. A named cell adds a header row after
    // "cell"; an unnamed cell adds only "cell".
    EXPECT_EQ(formOf(b, pane),
              (Calls{"tab One 3", "row One fieldTabPageView:One", "row - fieldSeparatorView:",
                     "row Read me fieldFixedLabelView:Read me", "row Head fieldHeadingView:Head",
                     "use tab One", "cell", "row Cell fieldCellHeaderView:Cell", "cell"}));
    // A form without a tabbed pane gets the page but no page view.
    RecordingPane plain;
    Built again("{c:[{type:'tab', name:'One'}]}");
    // Without a priority the page records 0.
    EXPECT_EQ(formOf(again, plain), (Calls{"tab One 0"}));
}

TEST(LayoutForms, RowsCountShowsAndHides) {
    Reference<IView> separator(fieldSeparatorView());
    Reference<IView> label(fieldFixedLabelView("x"));
    Reference<IView> toolbar(fieldToolbarView(nullptr));
    // Separators and toolbars count hides: flag turns true only once shows have caught up with
    // hides. One extra show then absorbs one later hide.
    for (IView* view : {separator.get(), toolbar.get()}) {
        view->hide();
        view->hide();
        EXPECT_FALSE(standInOf(view)->flag);
        view->show();
        EXPECT_FALSE(standInOf(view)->flag) << "two hides need two shows";
        view->show();
        EXPECT_TRUE(standInOf(view)->flag);
        view->show(); // already shown: only the count moves
        view->hide();
        EXPECT_TRUE(standInOf(view)->flag);
    }
    // A fixed label ignores hide and stays shown. Separators and labels report inactive; toolbars
    // report active.
    label->hide();
    EXPECT_TRUE(standInOf(label)->flag);
    EXPECT_FALSE(separator->isActive());
    EXPECT_FALSE(label->isActive());
    EXPECT_TRUE(toolbar->isActive());
}

TEST(LayoutForms, GridPlacesChildrenCellByCell) {
    // Five children in two columns; the third child is an unnamed label.
    Built b("{path:[1], c:[{type:'grid', name:'G', cols:2, c:["
            "{type:'number', name:'a', id:'u1'}, {type:'number', name:'b', id:'u2'},"
            "{type:'label'}, {type:'number', name:'d', id:'u4'},"
            "{type:'number', name:'e', id:'u5'}]}]}");
    RecordingPane pane;
    // Five children in two columns: three rows, the last with one field. An
    // unnamed child takes the grid's name.
    EXPECT_EQ(formOf(b, pane),
              (Calls{"grid G 2", "grid fieldNumberView:a|", "next", "grid fieldNumberView:b|",
                     "next", "grid fieldFixedLabelView:G|", "next", "grid fieldNumberView:d|",
                     "next", "grid fieldNumberView:e|"}));
}

TEST(LayoutForms, GroupBoxes) {
    // On has its own bool key b1; Keyed is switched by its child k.
    Built b(
        "{path:[1], c:["
        "{type:'group', name:'On', id:'b1', c:[{type:'number', name:'a', id:'u2', postfix:'s'}]},"
        "{type:'group', name:'Keyed', keys:['k'], c:[{type:'number', name:'k', id:'u3'}]}]}");
    RecordingPane pane;
    // Read-only forms turn On into a section with its header off and show a as a text box without
    // its postfix. Keyed becomes a heading row, then k's row, then a second unnamed k row.
    Calls calls = formOf(b, pane, true);
    EXPECT_EQ(calls, (Calls{"section On", "header off", "box fieldTextBoxView:a|",
                            "row Keyed fieldHeadingView:Keyed", "row k fieldTextBoxView:k",
                            "row - fieldTextBoxView:k"}));
    // The section edits the group's byte.
    EXPECT_EQ(static_cast<void*>(pane.sectionValue),
              b.slot<Slot>("On")->valueIn(CType::recordOf(b.objects[0])));
    RecordingPane editable;
    Calls edit = formOf(b, editable);
    // Editable, the boxed child is a number view that keeps its postfix "s".
    EXPECT_EQ(edit[1], "box fieldNumberView:a|s");
}

// Value deck on sel with panes [1] and [2, 3], where b carries a hiding condition that never
// holds. A named committed deck follows, with one pane on sel==5.
char const* const DECKS =
    "{path:[1], c:["
    "{type:'number', name:'sel', id:'u1'},"
    "{type:'deck', selon:'sel', panes:["
    "  {vals:[1], c:[{type:'number', name:'a', id:'u2'}]},"
    "  {vals:[2, 3], c:[{type:'number', name:'b', id:'u3', on:'never'}]}]},"
    "{type:'cond', name:'never', hide:1, c:[{on:'sel', pred:{type:'number', value:[77]}}]},"
    "{type:'cond', name:'big', c:[{on:'sel', pred:{type:'number', value:[5]}}]},"
    "{type:'deck', name:'Late', oncommitted:1, panes:[{on:'big', c:[{type:'number', name:'c', "
    "id:'u4'}]}]}"
    "]}";

TEST(LayoutForms, DecksFollowTheSelectorOrCommittedValues) {
    Built b(DECKS);
    ASSERT_TRUE(b.realized);
    RecordingPane pane;
    unsigned int selectorOffset = b.slot<Slot>("sel")->offset();
    // Each value pane records its case, then its rows inside into deck/back. The committed deck
    // records its member's offset, @0 here, and one test case for its condition pane.
    EXPECT_EQ(formOf(b, pane),
              (Calls{"row sel fieldNumberView:sel", "deck after fieldNumberView:sel", "case 1",
                     "into deck", "list fieldNumberView:a", "back", "case 2 3", "into deck",
                     "list fieldNumberView:b", "back", "deck on committed @0", "case test",
                     "into deck", "list fieldNumberView:c", "back"}))
        << "a form without tabs shows a named deck in place";
    (void)selectorOffset;
    RecordingPane tabbed(true);
    Calls withTabs = formOf(b, tabbed);
    // Only the presence of the page call is checked, not its position.
    EXPECT_NE(std::find(withTabs.begin(), withTabs.end(), "deck tab Late on committed @0"),
              withTabs.end())
        << "a tabbed form gives a named deck its own page";
    // The condition pane's test reads the form's record.
    ASSERT_EQ(pane.list->tests.size(), 1u);
    Built::number(b.objects[0], b.slot<Slot>("sel")) = 5;
    EXPECT_TRUE(pane.list->tests[0].first(nullptr, pane.list->tests[0].second));
    Built::number(b.objects[0], b.slot<Slot>("sel")) = 4;
    EXPECT_FALSE(pane.list->tests[0].first(nullptr, pane.list->tests[0].second));
}

TEST(LayoutForms, DeckBeforeItsSelectorIsLeftOut) {
    // The first deck names a selector that only comes after it; the second, committed deck follows
    // the selector.
    Built b(
        "{path:[1], c:["
        "{type:'deck', selon:'sel', panes:[{vals:[1], c:[{type:'number', name:'a', id:'u2'}]}]},"
        "{type:'number', name:'sel', id:'u1'},"
        "{type:'deck', selon:'sel', oncommitted:1, panes:[{vals:[1]}]}]}");
    ASSERT_TRUE(b.realized);
    LogCapture log;
    RecordingPane pane;
    unsigned int offset = b.slot<Slot>("sel")->offset();
    // The early deck adds nothing and logs a fault. The committed deck records the selector's
    // offset, and its empty pane gives only into deck/back.
    EXPECT_EQ(formOf(b, pane),
              (Calls{"row sel fieldNumberView:sel", "deck on committed @" + std::to_string(offset),
                     "case 1", "into deck", "back"}));
    EXPECT_TRUE(log.contains("comes before its selector sel")) << log.text();
}

TEST(LayoutForms, ToolbarButtonsKeepTheirPositionsAsIds) {
    // A button, a child that adds nothing, and another button: ids 0 and 2.
    class Button : public Slot {
    public:
        // A test button that, when told to add, records the id it was given and shows a fixed
        // label with its name.
        Button(char const* name, bool adds, std::vector<int>& ids) : m_adds(adds), m_ids(ids) {
            setName(name);
        }
        // Returning null means this child adds nothing to the toolbar.
        IView* addToToolbar(IObjectPane*, void*, IToolbar*, int id) override {
            if (!m_adds)
                return nullptr;
            m_ids.push_back(id);
            return fieldFixedLabelView(name());
        }

    private:
        bool m_adds;
        std::vector<int>& m_ids;
    };
    std::vector<int> ids;
    CType* type = ctype();
    SToolbar* bar = stoolbar();
    bar->setName("Bar");
    // The three children sit at positions 0, 1 and 2.
    bar->add(new Button("one", true, ids));
    bar->add(new Button("fields", false, ids));
    bar->add(new Button("menu", true, ids));
    type->add(*bar);
    ASSERT_TRUE(type->realize());
    IObject* object = type->create();
    object->addRef();
    RecordingPane pane;
    Views views(type->slotCount());
    // views is sized to the slot count, so each slot's view can be stored at the slot's index.
    type->addViews(&pane, object, false, views);
    // The silent child still uses id 1, so the ids follow positions: 0 and 2.
    EXPECT_EQ(ids, (std::vector<int>{0, 2}));
    // Each button's view becomes its own row before the toolbar's row.
    EXPECT_EQ(pane.calls,
              (Calls{"row one fieldFixedLabelView:one", "row menu fieldFixedLabelView:menu",
                     "row Bar fieldToolbarView:"}));
    // The toolbar's view and the third child's view are both stored at their slots' indexes.
    EXPECT_EQ(kindOf(views.at(bar->index())), "fieldToolbarView");
    EXPECT_EQ(kindOf(views.at(bar->children()[2]->index())), "fieldFixedLabelView");
    object->release();
    type->release();
    delete type;
}

// --- the table filter ---

char const* const FILTERED =
    "{path:[1], c:["
    "{type:'string', name:'Kind', id:'s1'},"
    "{type:'number', name:'Size', id:'u2'},"
    "{type:'cond', name:'big', c:[{on:'Size', pred:{type:'number', value:[5]}}]},"
    "{type:'cond', name:'small', c:[{on:'Size', pred:{type:'number', value:[1]}}]},"
    "{type:'filter', filteron:'Kind',"
    " values:{type:'static', map:{1:'ether', 2:'vlan'}},"
    " conds:[{name:'Big', on:'big'}, {name:'Small', on:'small'}]}]}";

// Builds the filtered type and adds its columns once, which hands the table its filter and
// choices.
struct FilterTable {
    explicit FilterTable(char const* text) : b(text) {
        EXPECT_TRUE(b.realized);
        b.type->addColumns(&table);
    }
    // Makes a row with the given Kind text and Size number.
    IObject* row(char const* kind, unsigned int size) {
        IObject* object = b.object();
        *static_cast<string*>(b.slot<Slot>("Kind")->valueIn(CType::recordOf(object))) = kind;
        Built::number(object, b.slot<Slot>("Size")) = size;
        return object;
    }
    Built b;
    RecordingTable table;
};

TEST(TableFilter, ChoicesAndNames) {
    FilterTable t(FILTERED);
    ASSERT_TRUE(t.table.filter && t.table.choices);
    // The filter adds no column of its own: at most Kind and Size are titled.
    EXPECT_TRUE(t.table.titles.empty() || t.table.titles.size() == 2u); // no column of its own
    vector<unsigned int> values;
    t.table.choices->getValues(values);
    // Choices are "all" (0xFFFFFFFF), then one value per filter entry counting down (Big
    // 0xFFFFFFFE, Small 0xFFFFFFFD), then the static map's values 1 and 2.
    EXPECT_EQ(asStd(values),
              (std::vector<unsigned int>{0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu, 1, 2}));
    std::vector<std::string> names;
    for (unsigned int v : values) {
        string name;
        EXPECT_TRUE(t.table.choices->getName(v, &name));
        names.push_back(name.c_str());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"all", "Big", "Small", "ether", "vlan"}));
    // An unknown value has no name, even when no name is asked for.
    EXPECT_FALSE(t.table.choices->getName(7, nullptr));
}

TEST(TableFilter, AcceptAndPrepare) {
    FilterTable t(FILTERED);
    ITableFilter* f = t.table.filter.get();
    // Rows are ether/5, vlan/1 and Ether/2. The third differs from "ether" only by case.
    IObject* rows[] = {t.row("ether", 5), t.row("vlan", 1), t.row("Ether", 2)};
    struct Case {
        unsigned int value;
        std::string accepted;
    } const cases[] = {
        {0xFFFFFFFFu, "111"}, {0xFFFFFFFEu, "100"}, {0xFFFFFFFDu, "010"},
        {1, "100"},           {2, "010"},           {9, "000"},
    };
    for (Case const& c : cases) {
        std::string accepted;
        for (IObject* row : rows)
            accepted += f->accept(row, t.table.choices, c.value) ? "1" : "0";
        EXPECT_EQ(accepted, c.accepted) << c.value;
    }
    // A new object takes a plain value, not "all" or an entry.
    struct Prepared {
        unsigned int value;
        char const* kind;
    } const prepared[] = {{2, "vlan"}, {0xFFFFFFFFu, "x"}, {0xFFFFFFFEu, "x"}};
    for (Prepared const& p : prepared) {
        IObject* added = t.row("x", 0);
        f->prepare(added, t.table.choices, p.value);
        EXPECT_EQ(*static_cast<string*>(t.b.slot<Slot>("Kind")->valueIn(CType::recordOf(added))),
                  string(p.kind));
    }
}

TEST(TableFilter, WithoutValueListOrFilteredSlot) {
    // A filter with neither filteron nor a value map, and one entry.
    FilterTable t("{path:[1], c:[{type:'string', name:'Kind', id:'s1'},"
                  "{type:'number', name:'Size', id:'u2'},"
                  "{type:'cond', name:'big', c:[{on:'Size', pred:{type:'number', value:[5]}}]},"
                  "{type:'filter', conds:[{name:'Big', on:'big'}]}]}");
    IObject* row = t.row("ether", 5);
    vector<unsigned int> values;
    t.table.choices->getValues(values);
    // Only "all" and the one entry are offered, and the choices have no change source.
    EXPECT_EQ(asStd(values), (std::vector<unsigned int>{0xFFFFFFFFu, 0xFFFFFFFEu}));
    EXPECT_EQ(t.table.choices->getChangeSource(), nullptr);
    EXPECT_TRUE(t.table.filter->accept(row, t.table.choices, 0xFFFFFFFEu));
    // Value 1 is not a choice here and rejects the row.
    EXPECT_FALSE(t.table.filter->accept(row, t.table.choices, 1));
    // With no filtered slot, preparing leaves Kind as it was.
    t.table.filter->prepare(row, t.table.choices, 1);
    EXPECT_EQ(*static_cast<string*>(t.b.slot<Slot>("Kind")->valueIn(CType::recordOf(row))),
              string("ether"));
}

} // namespace
