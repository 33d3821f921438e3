// The columns the generator wraps around a slot's column: the condition
// column, which shows a row only where the slot's condition holds (and, for
// an optional slot, where the value is set), and the type-filtered column of
// tables over several object types. Both are driven over a recording inner
// column and descriptor objects.
#include "values/convertor.h"
#include "gen/condition_column.h"
#include "gen/deck_column.h"
#include "gen/ctype.h"
#include "gen/slot_condition.h"
#include "gen/type_filter_column.h"
#include "model_helpers.h"
#include "uik/gdi.h"
#include "widgets/table_column.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

IFont* const INNER_FONT = reinterpret_cast<IFont*>(0x10);

// Answers every row alike and counts what it was asked.
class InnerColumn : public IColumn {
public:
    int paint(IDC*, IObject*, Rect const&, Color, string const&, bool) override {
        ++painted;
        return 1;
    }
    IWindow* getTooltip(IBase*, IDC*, IObject*, Point const&, Rect const&) override {
        ++tooltips;
        return nullptr;
    }
    bool isTailField() override { return true; }
    bool hasValue(IObject*) override { return true; }
    string toString(IObject*) override { return string("inner"); }
    bool less(IObject*, IObject*) override {
        ++compared;
        return true;
    }
    Notifier* getNotifier(IObject*) override { return nullptr; }
    unsigned int getCategory(IObject*) override { return 7; }
    string getCategoryName(IObject*) override { return string("seven"); }
    IFont* getFont(IObject*) override { return INNER_FONT; }
    int painted = 0, tooltips = 0, compared = 0;
};

// A u32 whose "not set" value is 0.
class ZeroIsNone : public IConvertor {
public:
    string toString(void const*) override { return string(); }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return true; }
    bool hasValue(void const* value) override {
        return *static_cast<unsigned int const*>(value) != 0;
    }
    void setDefault(void*) override {}
    string describe() override { return string(); }
    bool less(void const*, void const*) override { return false; }
};

// A type of two numbers: "kind" decides the condition, "value" is shown.
struct Rows {
    Rows() : type(ctype()) {
        type->add(*(kind = new NumberSlot("kind", 1))).add(*(value = new NumberSlot("value", 2)));
        condition = scond("shown");
        condition->on("kind", new EqualsU32(1)).setHide(true);
        type->add(*condition);
        EXPECT_TRUE(type->realize());
        for (IObject*& row : rows) {
            row = type->create();
            row->addRef();
        }
    }
    ~Rows() {
        for (IObject* row : rows)
            row->release();
        type->release();
    }
    void set(int i, unsigned int k, unsigned int v) {
        NumberSlot::at(CType::recordOf(rows[i]), kind) = k;
        NumberSlot::at(CType::recordOf(rows[i]), value) = v;
    }
    std::unique_ptr<CType> type;
    NumberSlot* kind;
    NumberSlot* value;
    SlotCondition* condition;
    IObject* rows[3];
};

TEST(ConditionColumn, ShowsOnlyRowsThatPassAndHaveAValue) {
    Rows r;
    r.set(0, 1, 5); // passes, has a value
    r.set(1, 2, 5); // fails the condition
    r.set(2, 1, 0); // passes, no value
    Reference<InnerColumn> inner(new InnerColumn());
    member m = r.value->getMbr();
    Reference<IColumn> plain(createConditionColumn(inner, r.condition, m, nullptr));
    Reference<IColumn> optional(createConditionColumn(inner, r.condition, m, new ZeroIsNone()));
    destroy(m);

    struct Case {
        IColumn* column;
        int row;
        bool value;
        bool passes;
    } const cases[] = {
        {plain, 0, true, true},    {plain, 1, false, false},    {plain, 2, true, true},
        {optional, 0, true, true}, {optional, 1, false, false}, {optional, 2, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.row);
        IObject* row = r.rows[c.row];
        int painted = inner->painted;
        EXPECT_EQ(c.column->hasValue(row), c.value);
        EXPECT_EQ(c.column->toString(row), string(c.value ? "inner" : ""));
        EXPECT_EQ(c.column->paint(nullptr, row, Rect(), Color(), string(), true), c.value ? 1 : 0);
        EXPECT_EQ(inner->painted - painted, c.value ? 1 : 0);
        EXPECT_EQ(c.column->getCategory(row), c.passes ? 7u : NO_ROW_CATEGORY);
        EXPECT_EQ(c.column->getCategoryName(row), string(c.passes ? "seven" : ""));
        EXPECT_EQ(c.column->getFont(row), c.passes ? INNER_FONT : getDefaultGUIFont());
    }
    EXPECT_FALSE(plain->isTailField());
    EXPECT_TRUE(plain->less(r.rows[0], r.rows[2]));
    EXPECT_FALSE(plain->less(r.rows[0], r.rows[1]));
    EXPECT_TRUE(plain->less(r.rows[1], r.rows[0])) << "a failing row sorts first";
}

TEST(TypeFilterColumn, NeutralForRowsOfOtherTypes) {
    Rows r;
    r.set(0, 3, 0);
    r.set(1, 4, 0);
    r.set(2, 9, 0);
    Reference<InnerColumn> inner(new InnerColumn());
    member m = r.kind->getMbr();
    Reference<IColumn> column(createTypeFilterColumn(inner, m, vector<unsigned int>{3, 9}));
    destroy(m);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        bool accepted = i != 1;
        IObject* row = r.rows[i];
        EXPECT_EQ(column->toString(row), string(accepted ? "inner" : ""));
        EXPECT_EQ(column->hasValue(row), accepted);
        EXPECT_EQ(column->getFont(row), accepted ? INNER_FONT : getDefaultGUIFont());
        EXPECT_EQ(column->getCategory(row), accepted ? 7u : NO_ROW_CATEGORY);
        EXPECT_EQ(column->paint(nullptr, row, Rect(), Color(), string(), true), accepted ? 1 : 0);
    }
    EXPECT_TRUE(column->less(r.rows[0], r.rows[2]));
    EXPECT_FALSE(column->less(r.rows[0], r.rows[1]));
    EXPECT_TRUE(column->less(r.rows[1], r.rows[0])) << "a row of another type sorts first";
    EXPECT_EQ(inner->compared, 1) << "only two accepted rows are compared";
}

// Orders rows by their "value" number.
class ValueColumn : public InnerColumn {
public:
    explicit ValueColumn(NumberSlot* value) : m_value(value) {}
    bool less(IObject* a, IObject* b) override {
        return NumberSlot::at(CType::recordOf(a), m_value) <
               NumberSlot::at(CType::recordOf(b), m_value);
    }

private:
    NumberSlot* m_value;
};

// Rows a column does not show must not be equal to every row: with shown
// rows 1 < 3 and a hidden one between, "equal to both" would make 1 and 3
// equal too and the sort would go wrong. Hidden rows sort first instead.
TEST(PartialColumns, RowsTheyDoNotShowSortFirstInAStrictWeakOrder) {
    Rows r;
    r.set(0, 1, 3); // shown (kind 1), value 3
    r.set(1, 2, 2); // not shown, value 2
    r.set(2, 1, 1); // shown, value 1
    Reference<ValueColumn> inner(new ValueColumn(r.value));
    member kind = r.kind->getMbr();
    member value = r.value->getMbr();
    Reference<IColumn> deck(createDeckColumn(inner, kind, vector<unsigned int>{1}));
    Reference<IColumn> condition(createConditionColumn(inner, r.condition, value, nullptr));
    Reference<IColumn> typed(createTypeFilterColumn(inner, kind, vector<unsigned int>{1}));
    destroy(kind);
    destroy(value);
    struct Case {
        char const* name;
        IColumn* column;
    } const cases[] = {{"deck", deck}, {"condition", condition}, {"type filter", typed}};
    for (Case const& c : cases) {
        std::vector<IObject*> rows(r.rows, r.rows + 3);
        std::sort(rows.begin(), rows.end(),
                  [&](IObject* a, IObject* b) { return c.column->less(a, b); });
        EXPECT_EQ((std::vector<IObject*>{r.rows[1], r.rows[2], r.rows[0]}), rows) << c.name;
        for (IObject* a : r.rows) {
            EXPECT_FALSE(c.column->less(a, a)) << c.name;
            for (IObject* b : r.rows)
                EXPECT_FALSE(c.column->less(a, b) && c.column->less(b, a)) << c.name;
        }
    }
}

} // namespace
