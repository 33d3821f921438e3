// The object pane under Wine with fake views: the three layouts and their
// cast answers, one view group per object with look-ups by object and
// name, a save that stores nothing while any group is invalid, the wait for
// background repairs, tab calls on a pane without tabs, and a form that is
// empty once its window is gone.
#include <windows.h>

#include "data/object.h"
#include "data/object_map.h"
#include "values/convertor.h"
#include "fake_view.h"
#include "gen/predicate.h"
#include "objwin/condition_group.h"
#include "objwin/field_section.h"
#include "objwin/object_pane.h"
#include "uik/panes.h"
#include "uik/tabs.h"
#include "widgets/field_pane.h"
#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

namespace {

class Thing : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
};

void* makeThing(kx::message const&) {
    return static_cast<IObject*>(new Thing);
}

class Counter : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

// Shows the pane's window in a host and destroys it at the end, which ends
// the form.
class Shown {
public:
    explicit Shown(IObjectPane* pane) : host(new wgui::Host(Rect(20, 20, 320, 260))) {
        host->fillWithChild = true;
        host->add(static_cast<IWindow*>(pane->cast(IWindow::ID)));
        wgui::open(host);
    }
    ~Shown() { close(); }
    void close() {
        if (!host)
            return;
        host->destroy();
        wgui::pump();
        host = nullptr;
    }
    Reference<wgui::Host> host;
};

TEST(ObjectPane, LayoutsAndCastAnswers) {
    Reference<Thing> thing(new Thing);
    struct Case {
        int layout;
        unsigned int topId;
    } const cases[] = {{0, IWindow::ID}, {1, ITabbedPane::ID}, {3, IGridPane::ID}};
    for (Case const& c : cases) {
        Reference<IObjectPane> pane(createObjectPane(thing, c.layout, false));
        Shown shown(pane);
        IWindow* top = static_cast<IWindow*>(pane->cast(IWindow::ID));
        ASSERT_NE(nullptr, top) << c.layout;
        EXPECT_NE(nullptr, top->cast(c.topId)) << c.layout;
        EXPECT_EQ(static_cast<void*>(pane.get()), pane->cast(IObjectPane::ID));
        EXPECT_NE(nullptr, pane->cast(108)) << "the pane's persistence";
        EXPECT_EQ(nullptr, pane->cast(3)) << "no toolbar was set";
    }
}

TEST(ObjectPane, GroupsPerObjectAndLookUps) {
    Reference<Thing> main(new Thing), nested(new Thing);
    Reference<IObjectPane> pane(createObjectPane(main, 0, false));
    Shown shown(pane);
    Reference<FakeView> a(new FakeView), b(new FakeView), c(new FakeView);
    pane->addView("name", a, string());
    EXPECT_EQ(main.get(), pane->setObject(nested));
    pane->addView("name", b, string());
    pane->setObject(main);
    pane->addView("other", c, string()); // the main object's group again
    pane->addView(nullptr, new FakeView, string());

    EXPECT_EQ(a.get(), pane->findView(nullptr, "name")) << "the main object's group first";
    EXPECT_EQ(b.get(), pane->findView(nested, "name"));
    EXPECT_EQ(c.get(), pane->findView(main, "other"));
    EXPECT_EQ(nullptr, pane->findView(nested, "other"));
    EXPECT_EQ(b.get(), pane->lookupView("name", nested.get()));

    EXPECT_FALSE(pane->isChanged());
    b->changed = true;
    EXPECT_TRUE(pane->isChanged());
    pane->reload();
    EXPECT_EQ(1, a->reloads);
    EXPECT_EQ(1, b->reloads);
    EXPECT_EQ(1, c->reloads);
}

TEST(ObjectPane, SaveStoresNothingWhileAnyGroupIsInvalid) {
    Reference<Thing> main(new Thing), nested(new Thing);
    Reference<IObjectPane> pane(createObjectPane(main, 0, false));
    Shown shown(pane);
    Reference<FakeView> first(new FakeView), second(new FakeView);
    pane->addView("a", first, string());
    pane->setObject(nested);
    pane->addView("b", second, string());
    second->valid = false;
    EXPECT_FALSE(pane->save(false));
    EXPECT_EQ(0, first->saves) << "not even the valid first group";

    second->repairs = true;
    Reference<Counter> resumed(new Counter);
    EXPECT_FALSE(pane->save(false));
    EXPECT_TRUE(pane->waitForResolve(resumed));

    second->valid = true;
    EXPECT_TRUE(pane->save(false));
    EXPECT_EQ(1, first->saves);
    EXPECT_EQ(1, second->saves);
}

TEST(ObjectPane, ConditionFollowsItsSourceInTheForm) {
    Reference<Thing> thing(new Thing);
    Reference<IObjectPane> pane(createObjectPane(thing, 0, false));
    Shown shown(pane);
    Reference<FakeView> source(new FakeView(0)), target(new FakeView);
    pane->addView("source", source, string());
    ConditionGroup* condition = pane->createCondition(true);
    struct IsOne : Predicate {
        bool test(void const* v) override { return *static_cast<unsigned int const*>(v) == 1; }
    } isOne;
    condition->addTerm(source, &isOne);
    pane->addView(target, condition, string());
    EXPECT_EQ(0, target->shown);
    source->set(1);
    EXPECT_EQ(1, target->shown);
    shown.close();
    source->set(0); // the form is gone: its conditions no longer act
    EXPECT_EQ(1, target->shown);
}

TEST(ObjectPane, TabCallsWithoutTabsAndAClosedFormChangeNothing) {
    Reference<Thing> thing(new Thing);
    Reference<IObjectPane> pane(createObjectPane(thing, 0, false));
    Shown shown(pane);
    pane->addFieldTab("General", 0); // logged and ignored
    pane->useFieldTab("General");
    pane->selectTab(0);
    Reference<FakeView> view(new FakeView);
    pane->addView("x", view, string());
    EXPECT_EQ(view.get(), pane->findView(nullptr, "x")) << "still the one column";

    // Fields before the first field tab stay on the form, on the page of
    // the first field tab that follows (at that tab's order); before a
    // grid's first cell, in a cell.
    Reference<IObjectPane> tabs(createObjectPane(thing, 1, false));
    Shown shownTabs(tabs);
    tabs->addView("early", new FakeView, string());
    EXPECT_NE(nullptr, tabs->findView(nullptr, "early"));
    tabs->addFieldTab("Second", 2);
    tabs->addFieldTab("First", 1);
    tabs->useFieldTab("Second");
    tabs->addView("late", new FakeView, string());
    EXPECT_NE(nullptr, tabs->findView(nullptr, "late"));
    ITabbedPane* strip = static_cast<ITabbedPane*>(tabs->cast(ITabbedPane::ID));
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(2, strip->getTabCount());
    EXPECT_EQ(-1, strip->findTab("General"));
    EXPECT_EQ(1, strip->findTab("Second"));
    // With no field tab to take them (a deck's own page comes first), they
    // show on "General" ahead of it.
    Reference<IObjectPane> listFirst(createObjectPane(thing, 1, false));
    Shown shownListFirst(listFirst);
    listFirst->addView("early", new FakeView, string());
    listFirst->addTab("Deck", createStackPane(0, Insets()));
    ITabbedPane* listStrip = static_cast<ITabbedPane*>(listFirst->cast(ITabbedPane::ID));
    ASSERT_NE(nullptr, listStrip);
    EXPECT_EQ(0, listStrip->findTab("General"));
    EXPECT_EQ(2, listStrip->getTabCount());
    Reference<IObjectPane> grid(createObjectPane(thing, 2, false));
    Shown shownGrid(grid);
    grid->addView("early", new FakeView, string());
    EXPECT_NE(nullptr, grid->findView(nullptr, "early"));

    view->changed = true;
    shown.close();
    EXPECT_FALSE(pane->isChanged()) << "no groups once the window is gone";
    EXPECT_TRUE(pane->save(true));
    EXPECT_EQ(nullptr, pane->findView(nullptr, "x"));
}

// A table's object is never handed to a holder of the form's: it keeps its
// owner and its id, and the table still finds it.
TEST(ObjectPane, AnObjectThatHasAnOwnerIsNeverHandedToAHolder) {
    unsigned int const path[] = {0x60, 2, 0xFFFFFFFFu};
    Reference<Thing> main(new Thing), row(new Thing);
    Reference<ObjectMap> table(createObjectMap(makeThing, path, false, 0));
    row->setOwner(table);
    table->addLocal(5, row);
    Reference<IObjectPane> pane(createObjectPane(main, 0, false));
    Shown shown(pane);
    EXPECT_EQ(main.get(), pane->addHolder(row, path, 0xFE0010));
    EXPECT_EQ(static_cast<IObjectOwner*>(table.get()), row->getOwner());
    EXPECT_EQ(5u, row->getID());
    EXPECT_EQ(row.get(), table->find(5));
    Reference<FakeView> view(new FakeView);
    pane->addView("Load", view, string());
    EXPECT_EQ(view.get(), pane->findView(row, "Load")) << "the form shows the object";
    shown.close();
    table->close();
}

} // namespace

namespace {

// 0 is none.
class ZeroIsNone : public IConvertor {
public:
    string toString(void const*) override { return string(); }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return true; }
    bool hasValue(void const* value) override {
        return *static_cast<unsigned int const*>(value) != 0;
    }
    void setDefault(void* value) override { *static_cast<unsigned int*>(value) = 0; }
    string describe() override { return "integer"; }
    bool less(void const*, void const*) override { return false; }
};

TEST(FieldSectionTest, OpensForPresentContentAndClearsItOnlyWhenCollapsed) {
    Reference<Thing> thing(new Thing);
    struct Row {
        unsigned int limit; // the optional field before the reload
        unsigned char presence;
        char const* title;
        bool expanded; // after the reload
    } const rows[] = {
        {5, 0, "Limits", true},  // a value opens the section
        {0, 1, "Limits", true},  // so does a present optional view
        {0, 0, "Limits", false}, // nothing present: collapsed
        {0, 0, "", true},        // no header: counts as expanded
    };
    for (Row const& row : rows) {
        Reference<IObjectPane> pane(createObjectPane(thing, 0, false));
        Shown shown(pane);
        unsigned int limit = row.limit;
        unsigned char presence = row.presence;
        FieldSection* section = pane->addSection(row.title, nullptr);
        ASSERT_NE(nullptr, section);
        section->addOptionalField(new ZeroIsNone, &limit);
        section->addOptional(&presence, new FakeView, string());
        pane->reload();
        EXPECT_EQ(row.expanded, section->isExpanded()) << row.limit << row.title;
        EXPECT_FALSE(section->isChanged());
        limit = 7; // given meanwhile: a collapsed section saves it as none
        EXPECT_TRUE(pane->save(false));
        EXPECT_EQ(row.expanded ? 7u : 0u, limit) << row.limit << row.title;
    }
}

} // namespace
