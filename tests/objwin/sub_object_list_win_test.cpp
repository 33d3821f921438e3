// The sub-object list and the object grid under Wine with fake views: which
// alternative a discriminator value shows (first match wins, no match shows
// none), that form operations reach only the alternative shown, a 32-bit
// object field followed through its owner, the broken calls descriptor
// files can make, and the grid's cells, validation and nested visibility.
#include <windows.h>

#include "data/object.h"
#include "fake_view.h"
#include "objwin/object_grid.h"
#include "objwin/object_pane.h"
#include "objwin/sub_object_list.h"
#include "uik/panes.h"
#include "uik/tabs.h"
#include "widgets/field_pane.h"
#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

namespace {

// kind is the 32-bit field used as a discriminator. narrow is an unsigned short, used to show that
// a field of another width is refused.
class Record : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    unsigned int kind = 0;
    unsigned short narrow = 0;
};

// An owner that keeps its listeners and tells them when a test changes a
// record.
class Owner : public IObjectOwner {
public:
    void addListener(IObject*, EventListener* l) override {
        listeners.push_back(Reference<EventListener>(l));
    }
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
    // Every listener gets its own fresh event. The loop runs over a copy, so a listener that
    // unregisters while handling the event is safe to remove.
    void changed(IObject*) override {
        vector<Reference<EventListener>> copy(listeners);
        for (Reference<EventListener>& l : copy) {
            Reference<IBase> event(createEvent());
            l->onEvent(event);
        }
    }
    vector<Reference<EventListener>> listeners;
};

// A completion listener that does nothing, passed to resolve where only the return value matters.
struct Ignore : EventListener {
    void onEvent(IBase*) override {}
};

// The offset of a record's field, for a member over it.
template <class T> unsigned int offsetIn(Record* record, T Record::*field) {
    return static_cast<unsigned int>(reinterpret_cast<char*>(&(record->*field)) -
                                     reinterpret_cast<char*>(record));
}

// A view whose caption takes a row, so that placing it shows where it went.
class RowView : public FakeView {
public:
    // The caption is made once and reused, so a test can follow label->getParent() to find the
    // cell or row where the view was placed.
    IWindow* createLabel() override {
        if (!label)
            label = createStackPane(0, Insets());
        return label;
    }
    Reference<IWindow> label;
};

// b defaults to 0xFFFFFFFFu and is left out at that value, so values(2) gives {2} and values(1, 2)
// gives {1, 2}.
vector<unsigned int> values(unsigned int a, unsigned int b = 0xFFFFFFFFu) {
    vector<unsigned int> v;
    v.push_back(a);
    if (b != 0xFFFFFFFFu)
        v.push_back(b);
    return v;
}

// Test function for a case: true only when a value is present and greater than *limit. With limit
// 10, 11 matches and 10 does not.
bool isLarge(void const* value, void* limit) {
    return value && *static_cast<unsigned int const*>(value) > *static_cast<unsigned int*>(limit);
}

// Three alternatives: 1 or 2 → a; 2 → b (never: a comes first); > 10 → c.
class ThreeCases : public ::testing::Test {
protected:
    void SetUp() override {
        // Each addView joins the case added just before it. Because the first matching case wins,
        // the case for 2 added second is never shown.
        list = createSubObjectList(pane, record, discriminator, nullptr, 0);
        list->addCase(values(1, 2));
        list->addView(a, string());
        list->addCase(values(2));
        list->addView(b, string());
        list->addCase(&isLarge, &limit);
        list->addView(c, string());
    }
    // Which of a, b and c are shown.
    std::string shown() {
        std::string out;
        out += a->shown > 0 ? "a" : "-";
        out += b->shown > 0 ? "b" : "-";
        out += c->shown > 0 ? "c" : "-";
        return out;
    }

    // isLarge reads the limit through a pointer at each match, so changing this field moves the
    // threshold.
    unsigned int limit = 10;
    Reference<Record> record = new Record;
    Reference<IFieldPane> pane = createFieldPane(false);
    Reference<FakeView> discriminator = new FakeView(1);
    Reference<FakeView> a = new FakeView, b = new FakeView, c = new FakeView;
    Reference<SubObjectList> list;
};

TEST_F(ThreeCases, TheDiscriminatorValueShowsOneAlternative) {
    EXPECT_EQ("a--", shown()) << "the first alternative until the first choice";
    struct Case {
        unsigned int value;
        char const* shown;
    } const cases[] = {
        {2, "a--"},  // a and b both match: the one added first wins
        {11, "--c"}, // a test function
        {5, "---"},  // nothing matches
        {1, "a--"},  {12, "--c"}, {12, "--c"},
    };
    // Trace for 5: it is not in {1, 2}, not in {2}, and not above 10, so all three are hidden.
    for (Case const& c : cases) {
        discriminator->set(c.value);
        EXPECT_EQ(c.shown, shown()) << c.value;
    }
    // The value 1 would match a, but a discriminator that reports no value matches no case.
    discriminator->hasValue = false;
    discriminator->set(1);
    EXPECT_EQ("---", shown()) << "a discriminator without value matches nothing";
}

TEST_F(ThreeCases, FormOperationsReachOnlyTheAlternativeShown) {
    discriminator->set(11);
    a->valid = false;
    a->changed = true;
    // With the discriminator at 11 only c is shown, so a's invalid and changed flags are ignored.
    EXPECT_TRUE(list->isValid()) << "a is not shown";
    EXPECT_FALSE(list->isChanged());
    list->save();
    EXPECT_EQ(0, a->saves);
    EXPECT_EQ(1, c->saves);

    c->valid = false;
    EXPECT_FALSE(list->isValid());
    string title, text;
    list->explainError(title, text);
    EXPECT_EQ(string("Wrong field"), title);

    discriminator->set(5);
    EXPECT_TRUE(list->isValid()) << "no alternative: valid";
    list->save();
    EXPECT_EQ(1, c->saves) << "and nothing saved";
    Reference<EventListener> done(new Ignore);
    // With no alternative shown there is nothing to repair, so resolve returns false.
    EXPECT_FALSE(list->resolve(done));

    list->reload();
    // reload reaches hidden alternatives as well, unlike save and isValid.
    EXPECT_EQ(1, a->reloads) << "every alternative reloads";
    EXPECT_EQ(1, c->reloads);
}

TEST_F(ThreeCases, SwitchingAwayCancelsTheRepairOfTheAlternativeLeft) {
    // c is shown and can repair, so resolve leaves a repair pending. Moving to 1 shows a and must
    // cancel c's repair.
    discriminator->set(11);
    c->valid = false;
    c->repairs = true;
    EXPECT_FALSE(list->isValid());
    Reference<EventListener> done(new Ignore);
    EXPECT_TRUE(list->resolve(done));
    ASSERT_TRUE(c->pending);
    discriminator->set(1);
    EXPECT_FALSE(c->pending);
}

TEST(SubObjectList, NestedObjectsGoWithTheirAlternative) {
    Reference<Record> record(new Record), nested(new Record);
    Reference<IFieldPane> pane(createFieldPane(false));
    Reference<FakeView> discriminator(new FakeView(1));
    Reference<SubObjectList> list(createSubObjectList(pane, record, discriminator, nullptr, 0));
    Reference<FakeView> early(new FakeView);
    list->addView(early, string());
    EXPECT_EQ(1, early->shown) << "a view before the first case is refused, not placed";
    list->addCase(values(1));
    list->addCase(values(2));
    // setObject returns the previous object. Views added until the next setObject belong to the
    // nested object within the latest case, here 2.
    EXPECT_EQ(record.get(), list->setObject(nested));
    Reference<FakeView> inner(new FakeView);
    list->addView(inner, string());
    EXPECT_EQ(nested.get(), list->setObject(record));
    EXPECT_EQ(0, inner->shown) << "it belongs to the second alternative";
    discriminator->set(2);
    EXPECT_EQ(1, inner->shown);
    inner->valid = false;
    EXPECT_FALSE(list->isValid()) << "the nested object's group validates with its alternative";
}

TEST(SubObjectList, FollowsAFieldOfAnObjectThroughItsOwner) {
    Reference<Owner> owner(new Owner);
    Reference<Record> record(new Record);
    record->setOwner(owner);
    Reference<IFieldPane> pane(createFieldPane(false));
    member field;
    // The discriminator is read from kind through a 4-byte member, and the list registers with the
    // record's owner to hear changes.
    init(field, offsetIn(record, &Record::kind), mbr_type_generic(4));
    {
        Reference<SubObjectList> list(createSubObjectList(pane, record, record, field, nullptr, 0));
        Reference<FakeView> one(new FakeView), two(new FakeView);
        list->addCase(values(1));
        list->addView(one, string());
        list->addCase(values(2));
        list->addView(two, string());
        record->kind = 2;
        // The owner's event makes the list read kind again; with kind at 2 it switches to two.
        owner->changed(record);
        EXPECT_EQ(0, one->shown);
        EXPECT_EQ(1, two->shown);
        EXPECT_EQ(1u, owner->listeners.size());
    }
    EXPECT_EQ(0u, owner->listeners.size()) << "the list let go of the owner";

    // A discriminator field that is not 32 bits is logged and never matches.
    member narrow;
    init(narrow, offsetIn(record, &Record::narrow), mbr_type_generic(2));
    Reference<SubObjectList> list(createSubObjectList(pane, record, record, narrow, nullptr, 0));
    Reference<FakeView> view(new FakeView);
    // Case 0 would match narrow's value of 0 if it were read, so the view staying hidden shows
    // that the 16-bit field never matches.
    list->addCase(values(0));
    list->addView(view, string());
    list->reload();
    EXPECT_EQ(0, view->shown);
    destroy(field);
    destroy(narrow);
}

// The cells' field panes, in order.
vector<IWindow*> cellsOf(ObjectGrid* grid) {
    vector<IWindow*> cells;
    // createLabel gives the grid's pane, and its children are the cells in order.
    IWindow* gridPane = grid->createLabel();
    for (IWindow* cell = gridPane->getChild(nullptr); cell; cell = gridPane->getChild(cell))
        cells.push_back(cell);
    return cells;
}

TEST(ObjectGrid, ViewsStayInACellUntilTheNextIsAsked) {
    Reference<Record> record(new Record);
    // A grid of two cells. Views go into the current cell until nextCell moves on, and moving past
    // the last cell wraps to the first.
    Reference<ObjectGrid> grid(createObjectGrid(record, string(), 2));
    vector<IWindow*> cells = cellsOf(grid);
    ASSERT_EQ(2u, cells.size());
    Reference<RowView> a(new RowView), b(new RowView), c(new RowView), d(new RowView);
    grid->addView(a, string());
    grid->addView(b, string());
    EXPECT_EQ(cells[0], a->label->getParent());
    EXPECT_EQ(cells[0], b->label->getParent());
    grid->nextCell();
    grid->addView(c, string());
    grid->nextCell(); // past the last: the first again
    grid->addView(d, string());
    EXPECT_EQ(cells[1], c->label->getParent());
    EXPECT_EQ(cells[0], d->label->getParent());
    EXPECT_EQ(nullptr, grid->createWidget(nullptr)) << "the grid takes a whole row";
}

TEST(ObjectGrid, ValidatesCellByCellAndNestsVisibility) {
    Reference<Record> record(new Record);
    // A titled grid. Validation, change and save go through every cell, not only the current one.
    Reference<ObjectGrid> grid(createObjectGrid(record, "Limits", 2));
    Reference<FakeView> a(new FakeView), b(new FakeView);
    grid->addView(a, string());
    grid->nextCell();
    grid->addView(b, string());
    EXPECT_TRUE(grid->isValid());
    b->valid = false;
    EXPECT_FALSE(grid->isValid());
    string title, text;
    grid->explainError(title, text);
    EXPECT_EQ(string("Wrong field"), title);
    b->changed = true;
    EXPECT_TRUE(grid->isChanged());
    grid->save();
    EXPECT_EQ(1, a->saves);
    EXPECT_EQ(1, b->saves);

    IWindow* frame = grid->createLabel();
    ASSERT_NE(nullptr, frame->cast(107)) << "a titled grid stands in a frame";
    frame->setVisible(true);
    // hide and show are counted, so two hides need two shows before the frame is visible again.
    grid->hide();
    EXPECT_FALSE(frame->isVisible());
    grid->hide();
    grid->show();
    EXPECT_FALSE(frame->isVisible()) << "hidden twice, shown once";
    grid->show();
    EXPECT_TRUE(frame->isVisible());
}

} // namespace

namespace {

// The object pane's sub-list operations: the list joins the form (a reload
// chooses its alternative, a save reaches it), the redirect hands it the
// views and objects added meanwhile, and a tab list needs the tab layout.
TEST(ObjectPaneSubLists, RedirectAndTabPage) {
    Reference<Record> record(new Record), nested(new Record);
    Reference<IObjectPane> pane(createObjectPane(record, 1, false));
    Reference<wgui::Host> host(new wgui::Host(Rect(20, 20, 320, 260)));
    host->fillWithChild = true;
    host->add(static_cast<IWindow*>(pane->cast(IWindow::ID)));
    wgui::open(host);

    pane->addFieldTab("Main", 0);
    Reference<FakeView> kind(new FakeView(1));
    pane->addView("kind", kind, string());
    // kind is the discriminator, and the sub-list becomes the second tab after Main.
    SubObjectList* list = pane->addSubListTab("Options", kind);
    ASSERT_NE(nullptr, list);
    ITabbedPane* tabs = static_cast<ITabbedPane*>(pane->cast(ITabbedPane::ID));
    EXPECT_EQ(2, tabs->getTabCount());

    Reference<FakeView> one(new FakeView), two(new FakeView), inner(new FakeView);
    // While the redirect is set, cases, views and object changes made on the pane go to the list.
    pane->setRedirect(list);
    list->addCase(values(1));
    pane->addView("one", one, string());
    list->addCase(values(2));
    pane->addView("two", two, string());
    // setObject swaps in nested and returns record. inner then belongs to nested within the case
    // for 2, until record is set back.
    EXPECT_EQ(record.get(), pane->setObject(nested));
    pane->addView("inner", inner, string());
    pane->setObject(record);
    pane->setRedirect(nullptr);
    EXPECT_EQ(nullptr, pane->findView(nullptr, "one")) << "the list drops the names";
    EXPECT_EQ(kind.get(), pane->findView(nullptr, "kind"));

    pane->reload();
    EXPECT_EQ(1, one->reloads);
    EXPECT_EQ(1, two->shown) << "on a tab page the views stay shown";
    one->changed = true;
    EXPECT_TRUE(pane->isChanged());
    // Setting kind to 2 chooses the second alternative before the save.
    kind->set(2);
    EXPECT_TRUE(pane->save(false));
    EXPECT_EQ(0, one->saves) << "only the alternative chosen saves";
    EXPECT_EQ(1, two->saves);
    EXPECT_EQ(1, inner->saves) << "with its nested object";

    // A pane made with 0 has no tab layout, so addSubListTab returns null.
    Reference<IObjectPane> flat(createObjectPane(record, 0, false));
    EXPECT_EQ(nullptr, flat->addSubListTab("Options", kind)) << "no tabs: logged and ignored";
    host->destroy();
    wgui::pump();
}

} // namespace
