// The columns and form fields a type's slots give table panes and object
// forms: which slots add a column and with what title, width, postfix and
// visibility; which fields a form gets under hide, read-only and live
// conditions; how live conditions are wired; and the default name of a new
// object; and the window a type opens. The panes are recording fakes; the
// views, columns and windows are the native build's stand-ins.
#include "data/field_values.h"
#include "data/object.h"
#include "values/address_convertors.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_condition.h"
#include "gen/views.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "objwin/quiet_table_pane.h"
#include "objwin/condition_group.h"
#include "objwin/object_pane.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "uik/enumeration.h"
#include "widgets/table_column.h"

#include <gtest/gtest.h>

#include <set>

#include <memory>
#include <string>
#include <vector>

namespace {

// A u32 shown through a number convertor; remembers the read-only flag its
// last field was asked with.
class CountSlot : public ATextSlot {
public:
    // The name defaults to null so Form::add can build the slot bare and let the descriptor text
    // name it through setup.
    explicit CountSlot(char const* name = nullptr) { setName(name); }
    // Asks the master for four bytes, the size of the u32, and registers the key with the slot's
    // own read-only and optional flags, so the ro and opt keys of a descriptor reach the key.
    void realize(SlotMaster* master) override {
        master->allocate(this, 4, false, false);
        master->addKey(this, readOnly(), optional());
    }
    member getMbr() override { return memberOf(this, 4); }
    IConvertor* createConvertor() override { return integerConvertor(0, 1000, -1, 0); }
    bool needsId() override { return false; }
    // Overridden so a number column is aligned differently from NameSlot's, which keeps the base
    // alignment; KindFollowsOptionalAndAlignment expects the two columns' flags to differ.
    int getColumnAlignment() override { return 1; }
    using ATextSlot::createView;
    // Records the read-only state the form asked with, then lets the base build the view
    // unchanged, so tests can compare what the type passed against the form's state and the slot's
    // own flag.
    IView* createView(void* record, bool ro) override {
        askedReadOnly = ro;
        return ATextSlot::createView(record, ro);
    }
    // Stays false until a view is made; a form that makes no field for this slot leaves it false.
    bool askedReadOnly = false;
};

// A text value through a text convertor.
class NameSlot : public ATextSlot {
public:
    explicit NameSlot(char const* name = nullptr) { setName(name); }
    // Room for a whole string object, which ctor constructs in place and dtor destroys.
    void realize(SlotMaster* master) override {
        master->allocate(this, sizeof(string), true, true);
        master->addKey(this, readOnly(), optional());
    }
    member getMbr() override { return memberOf(this, 0); }
    IConvertor* createConvertor() override { return textConvertor(0, 100, false); }
    bool needsId() override { return false; }
    // The record is raw memory, so the string must be placement-constructed before any view or
    // convertor reads it.
    void ctor(void* r) override { new (valueIn(r)) string(); }
    // An explicit destructor call, paired with the placement new in ctor: the string was never
    // allocated on its own, so it is destroyed, not deleted.
    void dtor(void* r) override { static_cast<string*>(valueIn(r))->~string(); }
};

// The arguments of one addColumn call, kept in call order; the column is referenced until the pane
// is destroyed.
struct ColumnCall {
    std::string title;
    unsigned int width;
    std::string postfix;
    bool visible;
    IColumn* column;
};

// Records the columns; has no table widget.
class RecordingTablePane : public QuietTablePane {
public:
    // Balances the addRef taken in addColumn for each recorded column.
    ~RecordingTablePane() override {
        for (ColumnCall& call : columns)
            call.column->release();
    }
    // The filter factory argument is ignored. Title and postfix are copied into std::string so the
    // checks compare plain text.
    void addColumn(IColumn* column, string const& title, unsigned int width, string const& postfix,
                   bool visible, IFilterFactory*) override {
        // Keeps the column alive after the type's call returns, so tests can still ask it for cell
        // text.
        column->addRef();
        columns.push_back({title.c_str(), width, postfix.c_str(), visible, column});
    }
    // The Reference keeps the factory alive for the makeFilter calls made after addColumns
    // returns.
    void addFilter(string const& title, IFilterFactory* factory) override {
        filters.push_back({title.c_str(), Reference<IFilterFactory>(factory)});
    }

    // Titles in the order the type added its columns, so one vector comparison checks both which
    // columns exist and their order.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (ColumnCall const& call : columns)
            out.push_back(call.title);
        return out;
    }
    std::vector<ColumnCall> columns;
    std::vector<std::pair<std::string, Reference<IFilterFactory>>> filters;
};

// A condition group that records what the form gives it.
class RecordingGroup : public ConditionGroup {
public:
    // The hide flag is handed on to every alternative made from this group.
    explicit RecordingGroup(bool hide) : hide(hide) {}
    // Each group releases only the alternative it made, and that alternative releases its own, so
    // a chain of or-groups unwinds from the front.
    ~RecordingGroup() override {
        if (next)
            next->release();
    }
    // Stored as given, without taking a reference; tests read them back in order, one entry per
    // term the form adds.
    void addTerm(IView* source, Predicate* predicate) override {
        terms.push_back({source, predicate});
    }
    // Made on the first call and reused after that, so however often the form asks, a group has at
    // most one next alternative.
    ConditionGroup* alternative() override {
        if (!next) {
            next = new RecordingGroup(hide);
            // Balanced by the release in the destructor.
            next->addRef();
        }
        return next;
    }
    void addView(IView* view) override { governed.push_back(view); }
    // Fixed answers: nothing here depends on evaluating a group, only on what was added to it.
    bool evaluate() override { return false; }
    bool state() override { return true; }

    bool hide;
    std::vector<std::pair<IView*, Predicate*>> terms;
    std::vector<IView*> governed;
    RecordingGroup* next = nullptr;
};

// Records the fields and condition groups of a form.
class RecordingObjectPane : public IObjectPane {
public:
    // Groups and field views were both referenced when recorded, so both are released here;
    // registered views go with their References.
    ~RecordingObjectPane() override {
        for (RecordingGroup* group : groups)
            group->release();
        for (auto& field : fields)
            field.view->release();
    }
    // Never finds a view, so any lookup by name through this pane comes back empty.
    IView* lookupView(char const*, void*) override { return nullptr; }
    // A null name is recorded as an empty string, so view() can compare names without a null
    // check; the view is referenced as the table pane references its columns.
    void addView(char const* name, IView* view, string const& postfix) override {
        view->addRef();
        fields.push_back({name ? name : "", view, postfix.c_str()});
    }
    // Held as the form's view group holds them.
    void registerView(char const*, IView* view) override {
        registered.push_back(Reference<IView>(view));
    }
    // Each call makes a new group, referenced once and kept in creation order, which is the order
    // tests index them by.
    ConditionGroup* createCondition(bool hide) override {
        RecordingGroup* group = new RecordingGroup(hide);
        group->addRef();
        groups.push_back(group);
        return group;
    }
    // Returns the first field of that name, or null when the form made none; tests read null as
    // the slot having given no field.
    IView* view(char const* name) const {
        for (auto const& field : fields)
            if (field.name == name)
                return field.view;
        return nullptr;
    }
    struct Field {
        std::string name;
        IView* view;
        std::string postfix;
    };
    std::vector<Field> fields;
    std::vector<RecordingGroup*> groups;
    std::vector<Reference<IView>> registered;
};

// A type over slots set up from descriptor texts; owns one object.
struct Form {
    // The type passed in belongs to the Form and is released with it.
    explicit Form(CType* t = ctype()) : type(t) {}
    // The object exists only if realize got as far as create, so it is released only then.
    ~Form() {
        if (object)
            object->release();
        type->release();
        delete type;
    }
    // Parses the descriptor text, lets the slot read its keys from the parsed node and appends it
    // to the type; the column and field lists in these tests follow the order in which slots are
    // added.
    template <class S> S* add(char const* text) {
        Parsed parsed(text);
        S* slot = new S();
        slot->setup(parsed.node);
        type->add(*slot);
        return slot;
    }
    // A new condition of the type.
    SlotCondition& condition(char const* name) {
        SlotCondition* c = scond(name);
        type->add(*c);
        return *c;
    }
    // Must follow every add and condition call. On failure ASSERT_TRUE returns from this method
    // only, object stays null and the destructor's check keeps it from being released.
    void realize() {
        ASSERT_TRUE(type->realize());
        object = type->create();
        object->addRef();
    }
    // The raw record where each slot's value lies at its offset; tests write values here directly
    // and read them back through views and columns.
    unsigned char* record() { return CType::recordOf(object); }
    CType* type;
    IObject* object = nullptr;
};

// Empty when standInOf finds no record for the object, so a comparison with "" checks that no
// recorded view or column was made.
std::string kindOf(IBase* made) {
    StandIn const* record = standInOf(made);
    return record ? record->kind.c_str() : "";
}

// Each case realizes a single CountSlot from its descriptor text and checks the one addColumns
// call. Traced: no width gives a hidden column 100 wide; hide:1 keeps it hidden at width 200 and
// hide:2 shows it; a title replaces the name; nonpublic, a missing name or the all-ones width give
// no column; a postfix goes to the pane unless inlinepostfix is set.
TEST(SlotColumns, CommonKeysDecideTheColumn) {
    struct Case {
        char const* slot;
        bool column;
        char const* title;
        unsigned int width;
        char const* postfix;
        bool visible;
    } const cases[] = {
        {"{name:'a'}", true, "a", 100, "", false},
        {"{name:'a', width:0xFFFFFFFF}", false, "", 0, "", false},
        {"{name:'a', hide:1, width:200}", true, "a", 200, "", false},
        {"{name:'a', hide:2, width:200}", true, "a", 200, "", true},
        {"{name:'a', title:'Alpha', width:50}", true, "Alpha", 50, "", true},
        {"{name:'a', width:50, nonpublic:1}", false, "", 0, "", false},
        {"{title:'no name', width:50}", false, "", 0, "", false},
        {"{name:'a', width:50, postfix:'ms'}", true, "a", 50, "ms", true},
        {"{name:'a', width:50, postfix:'ms', inlinepostfix:1}", true, "a", 50, "", true},
    };
    // Each case gets a fresh form and pane, so columns from one case never count in another.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.slot);
        Form form;
        form.add<CountSlot>(c.slot);
        form.realize();
        RecordingTablePane pane;
        form.type->addColumns(&pane);
        // Asserting the count first keeps the index into columns below in range.
        ASSERT_EQ(pane.columns.size(), c.column ? 1u : 0u);
        // Cases with no column only check that none was added.
        if (!c.column)
            continue;
        ColumnCall const& call = pane.columns[0];
        EXPECT_EQ(call.title, c.title);
        EXPECT_EQ(call.width, c.width);
        EXPECT_EQ(call.postfix, c.postfix);
        EXPECT_EQ(call.visible, c.visible);
    }
}

TEST(SlotColumns, InlinePostfixIsInsideEveryCell) {
    Form form;
    CountSlot* slot =
        form.add<CountSlot>("{name:'delay', width:50, postfix:'ms', inlinepostfix:1}");
    form.realize();
    // Writes 7 straight into the slot's place in the record; the column reads it from there.
    NumberSlot::at(form.record(), slot) = 7;
    RecordingTablePane pane;
    form.type->addColumns(&pane);
    ASSERT_EQ(pane.columns.size(), 1u);
    // With inlinepostfix the pane is given an empty postfix, yet the cell text itself ends with
    // ms. Only the first and last characters are checked, so whatever lies between the value and
    // the postfix is not pinned down.
    std::string text = pane.columns[0].column->toString(form.object).c_str();
    EXPECT_EQ(text.substr(0, 1), "7");
    EXPECT_EQ(text.substr(text.size() - 2), "ms");
}

// Traced: gone, under a condition on a fixed fact with hide set, gives no column; the second b,
// marked override, takes the first b's place in the list with its own title; live keeps its column
// because its condition watches the field a and is decided per record.
TEST(SlotColumns, OverrideAndConditions) {
    Form form;
    form.add<CountSlot>("{name:'a', width:40}");
    form.add<CountSlot>("{name:'b', width:40}");
    form.add<CountSlot>("{name:'gone', width:40, on:'never'}");
    form.add<CountSlot>("{name:'live', width:40, on:'whenA'}");
    form.add<CountSlot>("{name:'b', title:'B2', width:40, override:1}");
    // Conditions are added after the slots that name them; both are in the type before realize.
    form.condition("never").on(new Fact(false)).setHide(true);
    form.condition("whenA").on("a", new EqualsU32(1));
    form.realize();
    RecordingTablePane pane;
    form.type->addColumns(&pane);
    EXPECT_EQ(pane.titles(), (std::vector<std::string>{"a", "B2", "live"}));
    // The live condition's column is empty where the condition fails.
    IColumn* live = pane.columns[2].column;
    // With a not yet set, whenA fails, so live's cell is empty even though live holds 5; once a is
    // set to 1 the same cell shows 5.
    NumberSlot::at(form.record(), form.type->slot("live")) = 5;
    EXPECT_EQ(std::string(live->toString(form.object).c_str()), "");
    NumberSlot::at(form.record(), form.type->slot("a")) = 1;
    EXPECT_EQ(std::string(live->toString(form.object).c_str()), "5");
}

// A plain number and an optional one get different column kinds; the NameSlot column is also
// checked for its alignment and for reading from the slot's own offset in the record.
TEST(SlotColumns, KindFollowsOptionalAndAlignment) {
    Form form;
    form.add<CountSlot>("{name:'n', width:40}");
    form.add<CountSlot>("{name:'o', width:40, opt:1}");
    form.add<NameSlot>("{name:'s', width:40}");
    form.realize();
    RecordingTablePane pane;
    form.type->addColumns(&pane);
    ASSERT_EQ(pane.columns.size(), 3u);
    EXPECT_EQ(kindOf(pane.columns[0].column), "fieldTextColumn");
    EXPECT_FALSE(standInOf(pane.columns[0].column)->flag) << "numbers draw from the right";
    EXPECT_EQ(kindOf(pane.columns[1].column), "fieldOptionalTextColumn");
    EXPECT_TRUE(standInOf(pane.columns[2].column)->flag) << "texts draw from the left";
    EXPECT_EQ(standInOf(pane.columns[2].column)->offset, form.type->slot("s")->offset());
}

// Traced: a plain field is an editable text view 5 wide; a postfix in a read-only form gives a box
// 6 wide; ro:1 gives a box, and ro with opt a slot box; opt wraps the text or combo view in an
// optional field, whose inner kind is checked instead of its width; values give a combo.
TEST(SlotViews, TextSlotFieldKinds) {
    struct Case {
        char const* slot;
        bool formReadOnly;
        char const* kind;
        unsigned int width;
        char const* inner;
    } const cases[] = {
        {"{name:'a'}", false, "fieldTextView", 5, ""},
        {"{name:'a', postfix:'s'}", true, "fieldTextBoxView", 6, ""},
        {"{name:'a', ro:1}", false, "fieldTextBoxView", 5, ""},
        {"{name:'a', ro:1, opt:1}", false, "fieldTextSlotBoxView", 5, ""},
        {"{name:'a', opt:1}", false, "optionalFieldView", 0, "fieldTextView"},
        {"{name:'a', values:{type:'static', map:['x','y']}}", false, "fieldComboView", 5, ""},
        {"{name:'a', opt:1, values:{type:'static', map:['x']}}", false, "optionalFieldView", 0,
         "fieldComboView"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.slot);
        Form form;
        form.add<CountSlot>(c.slot);
        form.realize();
        RecordingObjectPane pane;
        form.type->addViews(&pane, form.object, c.formReadOnly);
        ASSERT_EQ(pane.fields.size(), 1u);
        // A view with no recorded kind fails here rather than at the field reads below.
        StandIn const* made = standInOf(pane.fields[0].view);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(std::string(made->kind.c_str()), c.kind);
        // The view must point at the slot's own place in the object's record.
        EXPECT_EQ(made->value, form.type->slot("a")->valueIn(form.record()));
        EXPECT_EQ(std::string(made->caption.c_str()), "a");
        // Only the wrapped cases name an inner kind, and for them the width is left unchecked.
        if (*c.inner) {
            EXPECT_EQ(kindOf(made->inner), c.inner);
        } else {
            EXPECT_EQ(made->width, c.width);
        }
    }
}

// Runs the same type in an editable form and a read-only one. The nonpublic slot secret gives no
// field; own's ro:1 does not change what createView is asked, which follows the form alone; only
// plain, in an editable form, passes its postfix to the pane.
TEST(SlotViews, ReadOnlyStateAndPostfix) {
    for (bool formReadOnly : {false, true}) {
        SCOPED_TRACE(formReadOnly);
        Form form;
        CountSlot* plain = form.add<CountSlot>("{name:'plain', postfix:'s'}");
        CountSlot* own = form.add<CountSlot>("{name:'own', ro:1, postfix:'s'}");
        CountSlot* locked = form.add<CountSlot>("{name:'locked', on:'lock'}");
        form.add<CountSlot>("{name:'hidden', on:'hideIt'}");
        form.add<CountSlot>("{name:'secret', nonpublic:1}");
        form.condition("lock").on("plain", new EqualsU32(1)).setReadOnly(true);
        form.condition("hideIt").on("plain", new EqualsU32(1)).setHide(true);
        form.realize();
        RecordingObjectPane pane;
        form.type->addViews(&pane, form.object, formReadOnly);
        // Fields under "hide" and "makero" are built as the form allows and
        // follow their conditions on the record: hidden and disabled while
        // plain is 0.
        std::vector<std::string> names;
        for (auto const& field : pane.fields)
            names.push_back(field.name);
        EXPECT_EQ(names, (std::vector<std::string>{"plain", "own", "locked", "hidden"}));
        EXPECT_EQ(plain->askedReadOnly, formReadOnly);
        EXPECT_EQ(own->askedReadOnly, formReadOnly);
        EXPECT_EQ(locked->askedReadOnly, formReadOnly);
        EXPECT_EQ(pane.fields[0].postfix, formReadOnly ? "" : "s");
        EXPECT_EQ(pane.fields[1].postfix, "");
        struct Followed {
            char const* field;
            bool hide;
        };
        // The hide condition gives a group in both forms. The read-only condition on locked gives
        // one only in an editable form, and it comes first because lock was added first.
        std::vector<Followed> followed{{"hidden", true}};
        if (!formReadOnly)
            followed.insert(followed.begin(), Followed{"locked", false});
        // The group count must match before the groups are indexed.
        ASSERT_EQ(pane.groups.size(), followed.size());
        for (unsigned int i = 0; i < followed.size(); ++i) {
            RecordingGroup* group = pane.groups[i];
            EXPECT_EQ(group->hide, followed[i].hide);
            ASSERT_EQ(group->governed, std::vector<IView*>{pane.view(followed[i].field)});
            ASSERT_EQ(group->terms.size(), 1u);
            // The term's source view holds the whole record, not one field, so the predicate reads
            // plain from the record it is given.
            void* record = group->terms[0].first->value();
            EXPECT_EQ(record, static_cast<void*>(form.record()));
            Predicate* holds = group->terms[0].second;
            // Both predicates depend on plain: false at 0 and true at 1, matching the EqualsU32(1)
            // each was built with.
            NumberSlot::at(form.record(), form.type->slot("plain")) = 0;
            EXPECT_FALSE(holds->test(record)) << followed[i].field;
            NumberSlot::at(form.record(), form.type->slot("plain")) = 1;
            EXPECT_TRUE(holds->test(record)) << followed[i].field;
        }
    }
}

// Three cases: an editable form governs rate without hiding it; a read-only form with a plain live
// condition still builds the group but gives it no view; asking to hide dynamically makes a
// read-only form govern rate by hiding it.
TEST(SlotViews, LiveConditionsWatchAndGovern) {
    struct Case {
        bool formReadOnly;
        bool hideDynamically;
        bool governed;
    } const cases[] = {
        {false, false, true},
        {true, false, false},
        {true, true, true},
    };
    for (Case const& c : cases) {
        // Labels the three cases 0, 2 and 3 from the two flags.
        SCOPED_TRACE(c.formReadOnly * 2 + c.hideDynamically);
        Form form;
        form.add<CountSlot>("{name:'mode'}");
        form.add<CountSlot>("{name:'level'}");
        form.add<CountSlot>("{name:'rate', on:'fast'}");
        // fast tests mode against 2 or defers to high, which is added afterwards and tests level
        // against 9.
        form.condition("fast")
            .on("mode", new EqualsU32(2))
            .orOn("high")
            .setHideDynamically(c.hideDynamically);
        form.condition("high").on("level", new EqualsU32(9));
        form.realize();
        RecordingObjectPane pane;
        form.type->addViews(&pane, form.object, c.formReadOnly);
        // Both conditions are live: one group each, in list order.
        ASSERT_EQ(pane.groups.size(), 2u);
        RecordingGroup* group = pane.groups[0];
        EXPECT_EQ(group->hide, c.hideDynamically);
        EXPECT_EQ(group->governed.size(), c.governed ? 1u : 0u);
        if (c.governed) {
            EXPECT_EQ(group->governed[0], pane.view("rate"));
        }
        ASSERT_EQ(group->terms.size(), 1u);
        // The term watches mode's own field view, so a change to mode reaches the group.
        EXPECT_EQ(group->terms[0].first, pane.view("mode"));
        // The or-condition's entry watches through the next alternative.
        ASSERT_NE(group->next, nullptr);
        ASSERT_EQ(group->next->terms.size(), 1u);
        EXPECT_EQ(group->next->terms[0].first, pane.view("level"));
    }
}

// A live condition on a field of a status object or a nested object watches
// no view of the form: the index of that field is one of another type's
// list, and the form's view there (a number here) is no view of it.
TEST(SlotViews, LiveConditionOnAnOwnersFieldWatchesNoFormView) {
    char const* const owners[] = {"{type:'object', name:'O'", "{type:'status', name:'O'"};
    for (char const* owner : owners) {
        SCOPED_TRACE(owner);
        Form form;
        Parsed list(std::string("[{type:'number', name:'Port', id:'u9'}, ") + owner +
                    ", c:[{type:'string', name:'State', id:'s1'}]}, "
                    "{type:'string', name:'rate', id:'s3', on:'live'}, "
                    "{type:'cond', name:'live', c:[{on:['O','State'], "
                    "pred:{type:'string', value:'up'}}]}]");
        // Fills the type from the whole list in order, the condition entry included.
        readIntoType(list.node, *form.type);
        form.type->keepPacker();
        form.realize();
        RecordingObjectPane pane;
        form.type->addViews(&pane, form.object, false);
        ASSERT_EQ(pane.groups.size(), 1u);
        EXPECT_TRUE(pane.groups[0]->terms.empty());
        // rate is still governed, though nothing is watched.
        EXPECT_EQ(pane.groups[0]->governed.size(), 1u);
    }
}

TEST(SlotViews, ATupleLeftOutLeavesNoneOfItsViewsToWatch) {
    // The tuple's second half shows nothing, so the tuple is left out with
    // every view its first half made: the optional's inner one, watched by
    // a live condition, too.
    Form form;
    Parsed tuple("{type:'tuple', name:'t', separate:1, c:[{type:'opt', name:'o', c:[{type:'number',"
                 " name:'sel', id:'u1'}]}, {type:'opt', name:'h', nonpublic:1, c:[{type:'number',"
                 " id:'u2'}]}]}");
    // The tuple is built through slotFromNode, since its kind is not one of this file's slot
    // classes.
    form.type->add(*slotFromNode(tuple.node, nullptr));
    form.add<CountSlot>("{name:'rate', on:'fast'}");
    form.condition("fast").on("sel", new EqualsU32(2));
    form.realize();
    RecordingObjectPane pane;
    form.type->addViews(&pane, form.object, false);
    EXPECT_EQ(pane.view("t"), nullptr);
    ASSERT_EQ(pane.groups.size(), 1u);
    EXPECT_TRUE(pane.groups[0]->terms.empty());
}

// Views(1) gives a list of size one. a is expected at an index inside it and b, added second,
// outside it: storing b is dropped and at gives null, while a's entry reads back; a negative index
// also gives null.
TEST(SlotViews, ViewsListStoresOnlyInsideItsSize) {
    Form form;
    CountSlot* a = form.add<CountSlot>("{name:'a'}");
    CountSlot* b = form.add<CountSlot>("{name:'b'}");
    form.realize();
    Views views(1);
    // A non-null pointer used only as a value to store and compare.
    IView* marker = reinterpret_cast<IView*>(8);
    views.add(b, marker);
    EXPECT_EQ(views.at(b->index()), nullptr);
    views.add(a, marker);
    EXPECT_EQ(views.at(a->index()), marker);
    EXPECT_EQ(views.at(-1), nullptr);
}

// A table-like type that numbers new objects after the prefix.
class NumberingType : public CType {
public:
    // With the prefix rule, the name offered is rule3.
    string newObjectName(string const& prefix) override { return prefix + "3"; }
};

// An editable form on a new object fills the name slot with the numbered default; a read-only
// form, or an object that already has an id, leaves the name empty.
TEST(SlotViews, NewObjectGetsDefaultNameInEditableFormOnly) {
    struct Case {
        bool readOnly;
        bool hasId;
        char const* name;
    } const cases[] = {{false, false, "rule3"}, {true, false, ""}, {false, true, ""}};
    for (Case const& c : cases) {
        Form form(new NumberingType);
        NameSlot* name = new NameSlot("name");
        // The third argument is the prefix; the first case traces it through newObjectName to
        // rule3.
        form.type->name("Rule", name, "rule");
        form.realize();
        // An id marks the object as one that already exists, so the form must not rename it.
        if (c.hasId)
            form.object->setID(4);
        RecordingObjectPane pane;
        form.type->addViews(&pane, form.object, c.readOnly);
        EXPECT_EQ(std::string(static_cast<string*>(name->valueIn(form.record()))->c_str()), c.name);
    }
}

TEST(SlotViews, OpenObjectFillsTheWindow) {
    // The type read-only: a read-only form in a view-only window; every
    // slot read-only: a view-only window whose form is not read-only.
    struct Case {
        bool typeReadOnly;
        bool slotsReadOnly;
        bool viewOnly;
    } const cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (Case const& c : cases) {
        Form form;
        NameSlot* name = new NameSlot("name");
        // The name slot and a share the case's read-only flag; the type's own flag is set
        // separately below.
        name->setReadOnly(c.slotsReadOnly);
        form.type->name("Rule", name, nullptr);
        CountSlot* a = form.add<CountSlot>("{name:'a'}");
        a->setReadOnly(c.slotsReadOnly);
        form.type->readOnly(c.typeReadOnly);
        form.realize();
        form.object->setID(2);
        // The window is held by a Reference and released at the end of each case.
        Reference<ObjectWindow> window(form.type->openObjectWindow(form.object, true));
        ASSERT_NE(window.get(), nullptr);
        StandIn const* made = standInOf(window.get());
        EXPECT_EQ(made->flag, c.viewOnly);
        EXPECT_EQ(made->offset, 1u) << "embedded";
        // The fields are listed by name, each followed by a semicolon, in slot order.
        EXPECT_EQ(std::string(made->caption.c_str()), "name;a;");
        EXPECT_EQ(made->lines, 1u) << "reloaded once the views are in";
        EXPECT_EQ(a->askedReadOnly, c.typeReadOnly) << "a slot's own flag is its own";
    }
    // A type whose name condition hides the name has no title: no window.
    Form hidden;
    hidden.type->name("Rule", new NameSlot("name"), nullptr);
    // The name slot is bound to the condition never before that condition is added; both come
    // before realize.
    hidden.type->slot("name")->setOnName("never");
    hidden.condition("never").on(new Fact(false)).setHide(true);
    hidden.realize();
    EXPECT_EQ(hidden.type->openObjectWindow(hidden.object, false), nullptr);
}

// A type of descriptor slots made by the keyword factory.
struct Kinds {
    // Every Kinds type gets the same path before its slots are added. A text the factory rejects
    // fails the check but is skipped, so the other slots still make up the type.
    explicit Kinds(std::vector<char const*> const& texts) : type(ctype()) {
        unsigned int const path[] = {0x20, 1, 0xFFFFFFFFu};
        type->setPath(copyPath(path));
        for (char const* text : texts) {
            Parsed parsed(text);
            Slot* slot = slotFromNode(parsed.node, nullptr);
            EXPECT_NE(slot, nullptr) << text;
            if (slot)
                type->add(*slot);
        }
        // realize and create run once, after all slots are in; the object is referenced for the
        // life of Kinds.
        EXPECT_TRUE(type->realize());
        object = type->create();
        object->addRef();
    }
    ~Kinds() {
        object->release();
        type->release();
        delete type;
    }
    CType* type;
    IObject* object;
};

// Traced: the nonpublic number still gets a view, one with no recorded kind; level gets a combo
// over its two names; load a bar view six wide; port a hyperlink view.
TEST(NumberSlotWidgets, ViewsAndColumns) {
    Kinds kinds({"{type:'number', name:'secret', id:'u1', nonpublic:1}",
                 "{type:'number', name:'level', id:'u2', values:{type:'static', map:['a','b']}}",
                 "{type:'numbar', name:'load', id:'u3', postfix:'%', opt:1}",
                 "{type:'hyperlink', name:'port', id:'u4', path:[0x10,1], ro:1}",
                 "{type:'fixedpoint', name:'volts', id:'u5', scale:10, max:300, width:50}",
                 "{type:'fixedpoint', name:'amps', id:'u6', width:50}"});
    RecordingObjectPane pane;
    kinds.type->addViews(&pane, kinds.object, false);
    // The nonpublic value takes part in the form through the hidden view.
    ASSERT_NE(pane.view("secret"), nullptr);
    EXPECT_EQ(standInOf(pane.view("secret")), nullptr);
    StandIn const* level = standInOf(pane.view("level"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(std::string(level->kind.c_str()), "fieldComboView");
    EXPECT_EQ(level->lines, 2u) << "publishes its value, does not follow the names";
    StandIn const* load = standInOf(pane.view("load"));
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(std::string(load->kind.c_str()), "fieldNumBarView");
    EXPECT_EQ(load->width, 6u);
    EXPECT_TRUE(load->flag) << "an optional bar checks for a value";
    EXPECT_EQ(kindOf(pane.view("port")), "fieldHyperlinkView");
    RecordingTablePane table;
    kinds.type->addColumns(&table);
    // The others are hidden columns; the nonpublic one has none.
    EXPECT_EQ(table.titles(), (std::vector<std::string>{"level", "load", "port", "volts", "amps"}));
    // volts, with max 300, gets a bar column whose width carries that max; amps, with neither
    // scale nor max, gets a plain text column.
    EXPECT_EQ(kindOf(table.columns[3].column), "fieldBarColumn");
    EXPECT_EQ(standInOf(table.columns[3].column)->width, 300u);
    EXPECT_EQ(kindOf(table.columns[4].column), "fieldTextColumn");
}

// A number named by lists the object itself holds: the form's field offers
// and names this object's entries, not the empty list a table shares.
TEST(NumberSlotWidgets, ListsOfTheObjectNameItsFormField) {
    Kinds kinds({"{type:'multinumber', name:'ids', id:'U7', c:[{type:'number', name:'id'}]}",
                 "{type:'multistring', name:'names', id:'S8', c:[{type:'string', name:'n'}]}",
                 "{type:'number', name:'choice', id:'u9', "
                 "values:{type:'slotenum', values:'ids', names:'names'}}"});
    kx::message reply;
    // The message carries the ids 1 and 2, the names one and two, and the choice 2, under the
    // numbers used in the descriptors' id keys.
    reply.editU32Array(kx::u32_array_id(7)) = vector<unsigned int>{1, 2};
    reply.editStringArray(kx::string_array_id(8)) = vector<string>{"one", "two"};
    reply.setU32(kx::u32_id(9), 2);
    // Loading through the object's packer fills its record before the form is built, so the field
    // sees this object's lists.
    kinds.object->getPacker()->load(reply, kinds.object);
    RecordingObjectPane pane;
    kinds.type->addViews(&pane, kinds.object, false);
    StandIn const* choice = standInOf(pane.view("choice"));
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(choice->names, nullptr);
    string name;
    // The value 2 is found in second place in ids and named by the second entry of names, two.
    EXPECT_TRUE(choice->names->getName(2, &name));
    EXPECT_EQ(std::string(name.c_str()), "two");
    ASSERT_NE(choice->convertor, nullptr);
    // The convertor shows the value followed by its name in brackets.
    EXPECT_EQ(std::string(choice->convertor->toString(choice->value).c_str()), "2 (two)");
}

// Traced: a string with cols is a string view; opt wraps it; values give a combo; a secret is a
// password edit view unless private:0 makes it a password view; a password gets an edit view even
// with ro:1, never a column, and no field at all in a read-only form; a read-only script is a
// label; a multiline string is a text view; a string array is a box in a read-only form.
TEST(TextSlotWidgets, ViewsAndColumns) {
    struct Case {
        char const* slot;
        bool formReadOnly;
        char const* view;
        bool column;
    } const cases[] = {
        {"{type:'string', name:'s', cols:12}", false, "fieldStringView", true},
        {"{type:'string', name:'s', opt:1}", false, "optionalFieldView", true},
        {"{type:'string', name:'s', values:{type:'static', map:['a']}}", false, "fieldComboView",
         true},
        {"{type:'secret', name:'s'}", false, "fieldPasswordEditView", true},
        {"{type:'secret', name:'s', private:0}", false, "fieldPasswordView", true},
        {"{type:'password', name:'s'}", false, "fieldTextEditView", false},
        {"{type:'password', name:'s', ro:1}", false, "fieldTextEditView", false},
        {"{type:'password', name:'s'}", true, "", false},
        {"{type:'script', name:'s'}", true, "fieldLabelView", true},
        {"{type:'multilinestring', name:'s', lines:3}", false, "fieldTextView", true},
        {"{type:'stringarray', name:'s', id:'S1', cols:30, rows:2}", true, "fieldTextBoxView",
         true},
        {"{type:'stringarray', name:'s', id:'S1'}", false, "fieldTextView", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.slot);
        // One slot per type, so the only field and column come from this slot.
        Kinds kinds({c.slot});
        RecordingObjectPane pane;
        kinds.type->addViews(&pane, kinds.object, c.formReadOnly);
        EXPECT_EQ(kindOf(pane.view("s")), c.view);
        RecordingTablePane table;
        kinds.type->addColumns(&table);
        // Only the password cases give no column.
        EXPECT_EQ(table.columns.size(), c.column ? 1u : 0u);
    }
    // A secret's column masks; a read-only script's label is read-only.
    Kinds secret({"{type:'secret', name:'s', width:40}"});
    RecordingTablePane table;
    secret.type->addColumns(&table);
    EXPECT_EQ(kindOf(table.columns[0].column), "fieldPasswordColumn");
    // The three slots are shown in a read-only form; lines and width come from the lines, cols and
    // rows keys.
    Kinds script({"{type:'script', name:'s'}", "{type:'multilinestring', name:'m', lines:3}",
                  "{type:'stringarray', name:'a', id:'S1', cols:30, rows:2}"});
    RecordingObjectPane pane;
    script.type->addViews(&pane, script.object, true);
    EXPECT_TRUE(standInOf(pane.view("s"))->flag);
    EXPECT_EQ(kindOf(pane.view("m")), "fieldTextBoxView");
    EXPECT_EQ(standInOf(pane.view("m"))->lines, 3u);
    EXPECT_EQ(standInOf(pane.view("a"))->width, 30u);
    EXPECT_EQ(standInOf(pane.view("a"))->lines, 2u);
}

// Traced: an enum is an enum view, wrapped when optional, a radio view with radio:1 and a combo
// when it has a number child; in a read-only form it becomes a box. A set is a small set view when
// editable and a set list view when read-only.
TEST(EnumSlotWidgets, ViewsBySetup) {
    char const* const values = "values:{type:'static', map:['a','b']}";
    struct Case {
        std::string slot;
        bool formReadOnly;
        char const* view;
    } const cases[] = {
        {std::string("{type:'enm', name:'s', id:'u1', ") + values + "}", false, "fieldEnumView"},
        {std::string("{type:'enm', name:'s', id:'u1', opt:1, ") + values + "}", false,
         "optionalFieldView"},
        {std::string("{type:'enm', name:'s', id:'u1', radio:1, ") + values + "}", false,
         "fieldRadioView"},
        {std::string("{type:'enm', name:'s', id:'u1', c:[{type:'number'}], ") + values + "}", false,
         "fieldComboView"},
        {std::string("{type:'enm', name:'s', id:'u1', ") + values + "}", true, "fieldTextBoxView"},
        {std::string("{type:'set', name:'s', id:'u1', ") + values + "}", false,
         "fieldSmallSetView"},
        {std::string("{type:'set', name:'s', id:'u1', ") + values + "}", true, "fieldSetListView"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.slot);
        // c_str is taken from the case's own string, which lasts longer than the Kinds built from
        // it.
        Kinds kinds({c.slot.c_str()});
        RecordingObjectPane pane;
        kinds.type->addViews(&pane, kinds.object, c.formReadOnly);
        EXPECT_EQ(kindOf(pane.view("s")), c.view);
    }
    // A read-only set lists its bits, each in a read-only box.
    Kinds set({"{type:'set', name:'s', id:'u1', values:{type:'static', map:['a']}}"});
    RecordingObjectPane pane;
    set.type->addViews(&pane, set.object, true);
    EXPECT_EQ(kindOf(standInOf(pane.view("s"))->inner), "fieldTextBoxView");
}

// A selector enum shows in the title row as name=value. Traced: a single choice is shown; an empty
// map shows unknown; two choices leave the value empty.
TEST(EnumSlotWidgets, SelectorGoesToTheWindowsSelectorRow) {
    struct Case {
        char const* map;
        char const* fields;
    } const cases[] = {
        {"['only']", "title:Profile=only ;"},
        {"[]", "title:Profile=unknown ;"},
        {"['a','b']", "title:Profile=;"},
    };
    for (Case const& c : cases) {
        std::string slot = std::string("{type:'enm', name:'Profile', id:'u1', selector:1, "
                                       "values:{type:'static', map:") +
                           c.map + "}}";
        Kinds kinds({slot.c_str(), "{type:'number', name:'Other', id:'u2'}"});
        // The name is given with no name slot, so the only fields are the selector and Other.
        kinds.type->name("Rule", static_cast<char const*>(nullptr), nullptr);
        Reference<ObjectWindow> window(kinds.type->openObjectWindow(kinds.object, true));
        ASSERT_NE(window.get(), nullptr) << c.map;
        // The title row comes first and Other after it, each entry ending in a semicolon.
        EXPECT_EQ(std::string(standInOf(window.get())->caption.c_str()),
                  std::string(c.fields) + "Other;")
            << c.map;
    }
}

// The first union joins its alternatives' value maps; resolvaddr gives an address editor; lim has
// a read-only first alternative; pair is a separate tuple with ':' between its halves.
TEST(UnionSlotWidgets, ViewsAndColumns) {
    Kinds kinds({"{type:'union', name:'u', id:'u1', c:[{type:'number', name:'n', id:'u2',"
                 " values:{type:'static', map:{0:'any'}}}, {type:'string', name:'s', id:'s3',"
                 " values:{type:'static', map:{1:'one'}}}]}",
                 "{type:'union', name:'addr', id:'u4', resolvaddr:1, c:[{type:'number',"
                 " name:'a', id:'u5'}]}",
                 "{type:'union', name:'lim', c:[{type:'number', name:'low', id:'u6', ro:1},"
                 " {type:'number', name:'high', id:'u7'}]}",
                 "{type:'tuple', name:'pair', separate:1, sep:':', c:[{type:'number', name:'l',"
                 " id:'u8', width:40}, {type:'number', name:'r', id:'u9', width:40}]}"});
    RecordingObjectPane pane;
    kinds.type->addViews(&pane, kinds.object, false);
    StandIn const* joined = standInOf(pane.view("u"));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(std::string(joined->kind.c_str()), "fieldComboView");
    vector<unsigned int> values;
    // getValues fills the library vector, which is copied into a std::vector to compare.
    joined->names->getValues(values);
    EXPECT_EQ(std::vector<unsigned int>(values.begin(), values.end()),
              (std::vector<unsigned int>{0, 1}))
        << "the alternatives' values joined";
    EXPECT_EQ(kindOf(pane.view("addr")), "fieldIPAddressView");
    // Every alternative but the last is read-only: the last stands for it.
    EXPECT_EQ(pane.view("lim"), nullptr);
    EXPECT_EQ(kindOf(pane.view("high")), "fieldNumberView");
    StandIn const* pair = standInOf(pane.view("pair"));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(std::string(pair->kind.c_str()), "fieldPairView");
    // The pair's caption holds its name and its separator, joined by a bar.
    EXPECT_EQ(std::string(pair->caption.c_str()), "pair|:");
    // Both halves live as long as the pair: the form's list names them too.
    EXPECT_EQ(kindOf(pair->inner), "fieldNumberView");
    EXPECT_EQ(kindOf(pair->second), "fieldNumberView");
    RecordingTablePane table;
    kinds.type->addColumns(&table);
    std::vector<std::string> titles = table.titles();
    // Only the last two titles are checked, so the unions' columns before them are left open.
    EXPECT_EQ(std::vector<std::string>(titles.end() - 2, titles.end()),
              (std::vector<std::string>{"l", "r"}))
        << "a separate tuple's parts give their own columns";
}

// Traced: an IP address is edited in an address view, in an optional one when opt is set, shown in
// a box when read-only, and nonpublic leaves no field; a network is an address view only with
// range:1; an addr needs resolvaddr for an address view; a mac address is text; an AS with values
// is a combo.
TEST(AddressSlotWidgets, EditorsBySetup) {
    struct Case {
        char const* text;
        bool readOnly;
        char const* kind;
    } const cases[] = {
        {"{type:'ipaddr', name:'s', id:'u1'}", false, "fieldIPAddressView"},
        {"{type:'ipaddr', name:'s', id:'u1', opt:1}", false, "optionalIPAddressView"},
        {"{type:'ipaddr', name:'s', id:'u1'}", true, "fieldTextBoxView"},
        {"{type:'ipaddr', name:'s', id:'u1', nonpublic:1}", false, ""},
        {"{type:'network', name:'s', id:'u1', maskid:'u2', range:1}", false, "fieldIPAddressView"},
        {"{type:'network', name:'s', id:'u1', maskid:'u2', range:1, opt:1}", false,
         "optionalFieldView"},
        {"{type:'network', name:'s', id:'u1', maskid:'u2'}", false, "fieldTextView"},
        {"{type:'addr', name:'s', allow:'4', resolvaddr:1}", false, "fieldIPAddressView"},
        {"{type:'addr', name:'s', allow:'4', resolvaddr:1}", true, "fieldTextBoxView"},
        {"{type:'addr', name:'s', allow:'4'}", false, "fieldTextView"},
        {"{type:'macaddr', name:'s', id:'r1'}", false, "fieldTextView"},
        // The address-and-port text reads back into nothing: always a box.
        {"{type:'ipaddrandport', name:'s', id:'u1', portid:'u2'}", false, "fieldTextBoxView"},
        {"{type:'as', name:'s', id:'u1', values:{type:'static', map:{0:'none'}}}", false,
         "fieldComboView"},
    };
    for (Case const& c : cases) {
        Kinds kinds({c.text});
        RecordingObjectPane pane;
        kinds.type->addViews(&pane, kinds.object, c.readOnly);
        // The text is printed on failure, since these cases carry no trace.
        EXPECT_EQ(kindOf(pane.view("s")), c.kind) << c.text;
    }
}

// Kinds whose text reads back into nothing are shown, never edited: an
// editor over them could never be valid and would hold up every Apply.
TEST(NumberSlotWidgets, DisplayOnlyKindsAreBoxesEvenWhenEditable) {
    struct Case {
        char const* text;
        char const* kind;
    } const cases[] = {
        {"{type:'decimal', name:'s', id:'u1'}", "fieldTextBoxView"},
        {"{type:'decimal', name:'s', id:'u1', values:{type:'static', map:{0:'none'}}}",
         "fieldTextBoxView"},
        {"{type:'bigdecimal', name:'s', id:'q1'}", "fieldTextBoxView"},
        {"{type:'bigdecimal', name:'s', id:'q1', opt:1}", "fieldTextSlotBoxView"},
        {"{type:'number', name:'s', id:'u1'}", "fieldNumberView"},
        {"{type:'bignumber', name:'s', id:'q1'}", "fieldTextView"},
    };
    for (Case const& c : cases) {
        Kinds kinds({c.text});
        RecordingObjectPane pane;
        kinds.type->addViews(&pane, kinds.object, false);
        EXPECT_EQ(kindOf(pane.view("s")), c.kind) << c.text;
    }
}

// A form alias shows the target's field under its own title.
TEST(AliasSlotWidgets, AFormAliasKeepsItsOwnTitle) {
    // Three slots share the name h: the string itself, an alias with its own title and an alias
    // without one.
    Kinds kinds({"{type:'string', name:'h', title:'Host Name', id:'s1'}",
                 "{type:'alias', name:'h', title:'Host Name (copy)'}", "{type:'alias', name:'h'}"});
    RecordingObjectPane pane;
    kinds.type->addViews(&pane, kinds.object, false);
    std::vector<std::string> captions;
    for (auto const& field : pane.fields)
        if (StandIn const* made = standInOf(field.view))
            captions.push_back(made->caption.c_str());
    // The alias without a title takes the target's title; the one with a title keeps its own.
    EXPECT_EQ(captions, (std::vector<std::string>{"Host Name", "Host Name (copy)", "Host Name"}));
    // The alias's title never reaches the original slot.
    EXPECT_STREQ(kinds.type->slot("h")->title(), "Host Name");
}

// Whether a field's edits may be told with their text follows from its
// kind: a secret or a password, or a slot that holds or stands for one
// (wrappers, unions, tuples, lists, aliases), marks the field it gives the
// form, whichever view that is; every other kind leaves its field plain.
TEST(SecretSlotWidgets, EveryKindThatCarriesASecretMarksItsField) {
    // Each case lists its slots; only the last gives the field judged.
    struct Case {
        std::vector<char const*> slots;
        bool secret;
    } const cases[] = {
        {{"{type:'secret', name:'f', id:'s1'}"}, true},
        {{"{type:'secret', name:'f', id:'s1', private:1}"}, true},
        {{"{type:'secret', name:'f', id:'s1', opt:1}"}, true},
        {{"{type:'password', name:'f', id:'s1'}"}, true},
        {{"{type:'opt', name:'f', id:'b2', c:[{type:'secret', id:'s1'}]}"}, true},
        {{"{type:'opt', name:'f', c:[{type:'password', id:'s1'}]}"}, true},
        {{"{type:'not', name:'f', id:'b2', c:[{type:'password', id:'s1'}]}"}, true},
        {{"{type:'not', name:'f', id:'b2', c:[{type:'opt', id:'b3', c:[{type:'secret', "
          "id:'s1'}]}]}"},
         true},
        {{"{type:'union', name:'f', id:'u4', mapping:[0, 1], c:[{type:'password', id:'s1'}, "
          "{type:'number', id:'u5'}]}"},
         true},
        {{"{type:'union', name:'f', single:1, c:[{type:'number', id:'u5'}, {type:'secret', "
          "id:'s1'}]}"},
         true},
        {{"{type:'tuple', name:'f', c:[{type:'number', id:'u5'}, {type:'password', id:'s1'}]}"},
         true},
        {{"{type:'tuple', name:'f', separate:1, c:[{type:'number', id:'u5'}, {type:'secret', "
          "id:'s1'}]}"},
         true},
        {{"{type:'multi', name:'f', id:'M6', c:[{type:'password', id:'s1'}]}"}, true},
        {{"{type:'secret', name:'k', id:'s1'}", "{type:'alias', name:'k', title:'f'}"}, true},
        {{"{type:'string', name:'f', id:'s1'}"}, false},
        {{"{type:'opt', name:'f', id:'b2', c:[{type:'string', id:'s1'}]}"}, false},
        {{"{type:'tuple', name:'f', c:[{type:'number', id:'u5'}, {type:'string', id:'s1'}]}"},
         false},
        {{"{type:'string', name:'k', id:'s1'}", "{type:'alias', name:'k', title:'f'}"}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.slots.back());
        Kinds kinds(c.slots);
        RecordingObjectPane pane;
        kinds.type->addViews(&pane, kinds.object, false);
        // The field of the last slot: an alias's, not its original's.
        ASSERT_FALSE(pane.fields.empty());
        // carriesSecret is asked of whatever view the form made, wrapper or not.
        EXPECT_EQ(c.secret, pane.fields.back().view->carriesSecret());
    }
}

// Every slot kind in an editable and a read-only form: a field over a
// convertor is an editor exactly when the form is editable and the
// convertor reads text, and an editor accepts the text it shows, so an
// untouched field never holds up an Apply. Kinds that need more keys than
// an id make no field here and are passed over.
TEST(SlotKindWidgets, EditorsExactlyWhereTheTextReadsBack) {
    // Kinds counted as editors; boxes are shown only. A field of any other kind is not judged.
    std::set<std::string> const editors = {
        "fieldTextView",   "fieldComboView",     "fieldNumberView",      "optionalFieldView",
        "fieldStringView", "fieldIPAddressView", "optionalIPAddressView"};
    std::set<std::string> const boxes = {"fieldTextBoxView", "fieldTextSlotBoxView"};
    // Ids of several key shapes; each keyword is tried with them in turn until one builds.
    char const* const ids[] = {"u1", "s1", "b1", "q1", "a1", "U1", "S1"};
    unsigned int judged = 0;
    for (SlotKeyword const* k = slotKeywords(); k->text; ++k) {
        for (char const* id : ids) {
            // A minimal descriptor: only the kind, the name s and one id.
            std::string text = std::string("{type:'") + k->text + "', name:'s', id:'" + id + "'}";
            {
                // Captures log output while the slot is built and realized, so kinds that log an
                // assertion can be passed over.
                LogCapture log;
                Parsed parsed(text.c_str());
                std::unique_ptr<CType> type(ctype());
                unsigned int const path[] = {0x20, 1, 0xFFFFFFFFu};
                type->setPath(copyPath(path));
                Slot* made = slotFromNode(parsed.node, nullptr);
                if (!made)
                    continue;
                type->add(*made);
                // A kind that fails to realize, or logs an assertion, with this id is skipped and
                // the next id is tried.
                if (!type->realize() || log.contains("ASSERT in")) {
                    type->release();
                    continue;
                }
                Reference<IObject> object(type->create());
                // The same object is viewed in an editable form and a read-only one.
                for (bool readOnly : {false, true}) {
                    RecordingObjectPane pane;
                    type->addViews(&pane, object.get(), readOnly);
                    StandIn const* view = standInOf(pane.view("s"));
                    // Fields with no convertor, and fields of kinds in neither set, are not
                    // judged.
                    if (!view || !view->convertor)
                        continue;
                    std::string kind = view->kind.c_str();
                    bool editor = editors.count(kind) != 0;
                    if (!editor && !boxes.count(kind))
                        continue;
                    ++judged;
                    IConvertor* conv = view->convertor;
                    // Traced: with an editable form and a convertor that reads text the field must
                    // be an editor; in every other case it must be a box.
                    EXPECT_EQ(editor, !readOnly && conv->readsText()) << text << ": " << kind;
                    if (editor) {
                        // The text an untouched editor shows must read back as valid.
                        EXPECT_TRUE(conv->isValid(conv->toString(view->value)))
                            << text << ": \"" << conv->toString(view->value).c_str() << "\"";
                    }
                }
                type->release();
            }
            // Reached once one of a keyword's ids has given a realized type; each continue above
            // skips it, so the next id is tried instead.
            break;
        }
    }
    // Keeps the loop from passing while judging too few fields to mean anything.
    EXPECT_GT(judged, 20u);
}

// A composite is read-only only when none of its parts reads text: a fixed
// prefix shows its text, the number and the string beside it are edited.
TEST(SlotKindWidgets, CompositesEditThePartsThatReadText) {
    struct Case {
        char const* text;
        char const* typed;
        char const* shown; // after the typed text read back; empty: no editor
    } const cases[] = {
        {"{type:'tuple', name:'s', c:[{type:'prefix', name:'to ', c:[{type:'number', id:'u1'}]},"
         " {type:'number', id:'u2'}, {type:'string', id:'s3'}]}",
         "to 5/6/abc", "to 5/6/abc"},
        {"{type:'tuple', name:'s', prefix:'at ', c:[{type:'number', id:'u1'},"
         " {type:'string', id:'s3'}]}",
         "at 7/xy", "at 7/xy"},
        {"{type:'tuple', name:'s', c:[{type:'age', id:'u1'}, {type:'string', id:'s3'}]}", "/kept",
         "/kept"},
        {"{type:'tuple', name:'s', c:[{type:'age', id:'u1'}, {type:'objtype', id:'u4'}]}", "", ""},
    };
    for (Case const& c : cases) {
        Kinds kinds({c.text});
        RecordingObjectPane pane;
        kinds.type->addViews(&pane, kinds.object, false);
        StandIn const* view = standInOf(pane.view("s"));
        ASSERT_NE(view, nullptr) << c.text;
        if (!*c.shown) {
            EXPECT_EQ(std::string(view->kind.c_str()), "fieldTextBoxView") << c.text;
            continue;
        }
        EXPECT_EQ(std::string(view->kind.c_str()), "fieldTextView") << c.text;
        IConvertor* conv = view->convertor;
        // The typed text must be accepted, written into the value and shown back exactly.
        ASSERT_TRUE(conv->isValid(string(c.typed))) << c.text;
        conv->fromString(view->value, string(c.typed));
        EXPECT_EQ(std::string(conv->toString(view->value).c_str()), c.shown) << c.text;
    }
}

// The address-and-port slot adds its column and one port filter titled with its name and Port; the
// plain address adds only a column.
TEST(AddressSlotWidgets, AddressAndPortOffersThePortAsAFilter) {
    Kinds kinds({"{type:'ipaddrandport', name:'Server', id:'u1', portid:'u2'}",
                 "{type:'ipaddr', name:'Peer', id:'u3'}"});
    RecordingTablePane table;
    kinds.type->addColumns(&table);
    EXPECT_EQ(table.titles(), (std::vector<std::string>{"Server", "Peer"}));
    ASSERT_EQ(table.filters.size(), 1u);
    EXPECT_EQ(table.filters[0].first, "Server/Port");
    // The port filter reads the second word of the pair.
    Slot* server = kinds.type->slot("Server");
    // The slot's value in the record is read as a NetworkFlow, so the port can be set in place.
    NetworkFlow& flow = *static_cast<NetworkFlow*>(server->valueIn(CType::recordOf(kinds.object)));
    flow.port = 8080;
    // FILTER_IS with 8080 matches the record and with 80 it does not, so the match is on the whole
    // port, not on a leading part of its text.
    Reference<IRowFilter> is8080(table.filters[0].second->makeFilter(FILTER_IS, "8080"));
    Reference<IRowFilter> is80(table.filters[0].second->makeFilter(FILTER_IS, "80"));
    ASSERT_TRUE(is8080 && is80);
    EXPECT_TRUE(is8080->matches(CType::recordOf(kinds.object)));
    EXPECT_FALSE(is80->matches(CType::recordOf(kinds.object)));
}

// Each list is a multi list view: width carries the minimum count, lines the maximum and flag
// whether it hides when empty; offset 1 together with a convertor means a default is shown; inner
// is the element's view.
TEST(MultiSlotWidgets, ListEditorsAndTheirElements) {
    struct Case {
        char const* text;
        bool readOnly;
        unsigned int min, max;
        bool hideWhenEmpty, defaultByte;
        char const* element;
    } const cases[] = {
        {"{type:'multiipaddr', name:'s', id:'U1', c:[{type:'ipaddr'}]}", false, 0, 256, false,
         false, "fieldIPAddressView"},
        {"{type:'multiipaddr', name:'s', id:'U1', min:1, max:4, c:[{type:'ipaddr'}]}", false, 1, 4,
         false, false, "fieldIPAddressView"},
        // Read-only: no limits, no buttons; hidden while empty when asked.
        {"{type:'multiipaddr', name:'s', id:'U1', min:1, hideonempty:1, c:[{type:'ipaddr'}]}", true,
         0xFFFFFFFFu, 0, true, false, "fieldTextBoxView"},
        {"{type:'multinumber', name:'s', id:'U1', showdef:1, c:[{type:'number'}]}", false, 0, 256,
         false, true, "fieldNumberView"},
        {"{type:'multistring', name:'s', id:'S1', ro:1, c:[{type:'string'}]}", false, 0xFFFFFFFFu,
         0, false, false, "fieldTextBoxView"},
        {"{type:'multituple', name:'s', sep:':', c:[{type:'multiipaddr', id:'U1', "
         "c:[{type:'ipaddr'}]}, {type:'multinumber', id:'U2', c:[{type:'number'}]}]}",
         false, 0, 256, false, false, "fieldPairView"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        Kinds kinds({c.text});
        RecordingObjectPane pane;
        kinds.type->addViews(&pane, kinds.object, c.readOnly);
        StandIn const* list = standInOf(pane.view("s"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::string(list->kind.c_str()), "fieldMultiListView");
        EXPECT_EQ(list->width, c.min);
        EXPECT_EQ(list->lines, c.max);
        EXPECT_EQ(list->flag, c.hideWhenEmpty);
        EXPECT_EQ(list->offset == 1, c.defaultByte);
        EXPECT_EQ(list->convertor != nullptr, c.defaultByte);
        EXPECT_EQ(kindOf(list->inner), c.element);
    }
    // A nonpublic list gives no field, whereas a nonpublic number in NumberSlotWidgets still gets
    // a view.
    Kinds hidden({"{type:'multinumber', name:'s', id:'U1', nonpublic:1, c:[{type:'number'}]}"});
    RecordingObjectPane pane;
    hidden.type->addViews(&pane, hidden.object, false);
    EXPECT_EQ(pane.view("s"), nullptr);
}

TEST(MultiSlotWidgets, ListColumnJoinsTheElements) {
    // defsize 2 with an element default of 7 makes a list holding two sevens.
    Kinds kinds({"{type:'multinumber', name:'s', id:'U1', defsize:2, c:[{type:'number', def:7}]}"});
    RecordingTablePane table;
    kinds.type->addColumns(&table);
    ASSERT_EQ(table.columns.size(), 1u);
    StandIn const* column = standInOf(table.columns[0].column);
    ASSERT_NE(column, nullptr);
    // The column's convertor joins the elements with a comma and a space.
    EXPECT_EQ(
        column->convertor->toString(kinds.type->slot("s")->valueIn(CType::recordOf(kinds.object))),
        "7, 7");
}

} // namespace
