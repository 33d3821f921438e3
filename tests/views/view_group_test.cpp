// The view group over fake views: which views validation asks, which one
// explains, how background repairs are counted, waited for and cancelled,
// name look-up, and the owner's change events.
#include <gtest/gtest.h>

#include "data/change_events.h"
#include "data/object.h"
#include "views/shared_edit.h"
#include "views/view.h"
#include "views/view_group.h"

#include <string>
#include <vector>

namespace {

// Every call is logged as "<name>.<operation>".
std::vector<std::string> g_log;

// Fake field view that logs each reload, save, explain, resolve and cancel to g_log; valid, active
// and repairs are fixed by the constructor. Both reload and save clear changed, as a real view
// would once its shown value matches the record.
class FakeView : public IView {
public:
    FakeView(char const* name, bool valid = true, bool active = true, bool repairs = false)
        : valid(valid), active(active), repairs(repairs), m_name(name) {}

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {
        record("reload");
        changed = false;
    }
    void save() override {
        record("save");
        changed = false;
    }
    bool isChanged() override { return changed; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return active; }
    bool isValid() override { return valid; }
    void explainError(string& title, string& text) override {
        record("explain");
        title = errorTitle(m_name);
        text = errorText(m_name, "integer");
    }
    // Returning false means no background repair. With repairs set, the listener is kept in
    // pending and true reports that a repair is running, which lasts until finishRepair or
    // cancelResolve.
    bool resolve(EventListener* done) override {
        record("resolve");
        if (!repairs)
            return false;
        pending = done;
        return true;
    }
    void cancelResolve() override {
        record("cancel");
        pending = nullptr;
    }
    // Ends the background repair as the view would.
    void finishRepair() {
        // The local reference keeps the listener alive after pending is cleared. Clearing pending
        // before onEvent means a resolve called from inside onEvent can store a fresh listener
        // that this call will not wipe. It is only to be called while a repair is pending.
        Reference<EventListener> done(pending);
        pending = nullptr;
        Reference<IBase> event(createEvent());
        done->onEvent(event);
    }

    bool changed = false;
    bool valid;
    bool active;
    bool repairs;
    Reference<EventListener> pending;

private:
    void record(char const* what) { g_log.push_back(std::string(m_name) + "." + what); }
    char const* m_name;
};

// A view of a place in a record, read by a reader, that shares its edits:
// type() is the user typing, shown the text it shows.
class SharingView : public FakeView, public ISharedEdit {
public:
    // Two views are linked only when both editPlace and editReader match. The tests below build
    // pairs that differ in just one of them.
    SharingView(char const* name, void const* place, void const* reader)
        : FakeView(name), m_place(place), m_reader(reader) {}
    // The tests hold these views by Reference past the group's end, so this checks that the group
    // cleared the hub before letting go.
    ~SharingView() override { EXPECT_EQ(nullptr, hub) << "the group unlinks at its end"; }

    // Only the shared-edit interface is handed out; every other ID gives null.
    void* cast(unsigned int id) override {
        return id == SHARED_EDIT_ID ? static_cast<ISharedEdit*>(this) : nullptr;
    }
    void const* editPlace() override { return m_place; }
    void const* editReader() override { return m_reader; }
    void setEditHub(IEditHub* h) override { hub = h; }
    string editText() override { return shown; }
    // Unlike type, this does not call the hub back, so an edit relayed from one view does not
    // bounce between the views. It does mark the view changed, so an update's reload will pass it
    // by.
    void followEdit(string const& text) override {
        shown = text;
        changed = true;
    }
    // shown and changed are set before onUserEdit, so when the hub reads editText it gets the new
    // text.
    void type(char const* text) {
        shown = text;
        changed = true;
        if (hub)
            hub->onUserEdit(this);
    }

    IEditHub* hub = nullptr;
    string shown = "old";

private:
    void const* m_place;
    void const* m_reader;
};

// Counts how often the group signals that a round of repairs has ended.
class CountingListener : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

class Thing : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
};

// Keeps one object and listener. removeListener clears them only when both match, so a cleared
// listener proves the group unregistered with the same pair it registered.
class FakeOwner : public IObjectOwner {
public:
    void addListener(IObject* object, EventListener* l) override {
        registered = object;
        listener = l;
    }
    void removeListener(IObject* object, EventListener* l) override {
        if (object == registered && l == listener.get())
            listener = nullptr;
    }
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "fake"; }
    void changed(IObject*) override {}
    // Delivers a container event of the given kind to the registered listener, so there must be
    // one.
    void fire(unsigned int kind) {
        Reference<IBase> event(createContainerEvent(this, kind, 1, false));
        listener->onEvent(event);
    }

    IObject* registered = nullptr;
    Reference<EventListener> listener;
};

class ViewGroupTest : public ::testing::Test {
protected:
    // g_log is global and outlives each test, so it is emptied before every test.
    void SetUp() override { g_log.clear(); }
    Reference<Thing> thing = new Thing;
};

TEST_F(ViewGroupTest, ValidationSkipsInactiveViewsAndExplainsTheFirstInvalid) {
    Reference<ViewGroup> group(createViewGroup(thing, nullptr));
    group->add("hidden", new FakeView("hidden", false, false));
    group->add("ok", new FakeView("ok"));
    string title, text;
    // Nothing is logged, so an inactive view is not even asked to resolve or explain.
    EXPECT_TRUE(group->validate(title, text)) << "an inactive invalid view passes";
    EXPECT_TRUE(g_log.empty());

    group->add("a", new FakeView("a", false));
    group->add("b", new FakeView("b", false));
    EXPECT_FALSE(group->validate(title, text));
    // Every invalid active view is asked to resolve before the first one explains; the valid "ok"
    // view is never asked.
    EXPECT_EQ((std::vector<std::string>{"a.resolve", "b.resolve", "a.explain"}), g_log);
    EXPECT_STREQ("Wrong a", title.c_str());
    EXPECT_STREQ("Error in a - integer expected!", text.c_str());
    CountingListener* waiter = new CountingListener;
    Reference<EventListener> keep(waiter);
    EXPECT_FALSE(group->waitForResolve(waiter)) << "no repair runs";
}

// One value shown twice (a field on two tabs): the edit is saved after the
// untouched view, so it is what the record keeps.
TEST_F(ViewGroupTest, ChangedViewsSaveAfterTheUntouchedOnes) {
    Reference<ViewGroup> group(createViewGroup(thing, nullptr));
    FakeView* edited = new FakeView("edited");
    group->add("x", edited);
    group->add("x", new FakeView("copy"));
    group->add("y", new FakeView("other"));
    edited->changed = true;
    group->save();
    // Unchanged views save in the order they were added and the changed one saves last, so its
    // value overwrites the copy's.
    EXPECT_EQ((std::vector<std::string>{"copy.save", "other.save", "edited.save"}), g_log);
}

// Views of one place and reader show each other's edits; a view of another
// place, or of the same bytes read by another reader (a grid's cells over
// one list), does not.
TEST_F(ViewGroupTest, ViewsOfOneValueShowEachOthersEdits) {
    // first and second share place and reader. asText shares only the place and elsewhere only the
    // reader, so neither is linked to the others.
    int port = 80, other = 0;
    char number = 0, cell = 0;
    Reference<SharingView> first(new SharingView("first", &port, &number));
    Reference<SharingView> second(new SharingView("second", &port, &number));
    Reference<SharingView> asText(new SharingView("asText", &port, &cell));
    Reference<SharingView> elsewhere(new SharingView("elsewhere", &other, &number));
    {
        Reference<ViewGroup> group(createViewGroup(thing, nullptr));
        for (SharingView* view : {first.get(), second.get(), asText.get(), elsewhere.get()})
            group->add("port", view);
        // A view without ISharedEdit sits in the same group and must be passed over by the hub.
        group->add("plain", new FakeView("plain"));

        first->type("8081");
        EXPECT_EQ("8081", std::string(second->shown.c_str()));
        EXPECT_TRUE(second->changed) << "an update from the device must spare it";
        EXPECT_EQ("old", std::string(asText->shown.c_str()));
        EXPECT_EQ("old", std::string(elsewhere->shown.c_str()));

        second->type("8082");
        EXPECT_EQ("8082", std::string(first->shown.c_str())) << "the later edit wins";
    }
    // The group lives only inside the block, so by now it has ended and must have cleared each
    // view's hub.
    EXPECT_EQ(nullptr, first->hub);
}

TEST_F(ViewGroupTest, WaitsForTheLastRepairAndIgnoresStaleOnes) {
    Reference<ViewGroup> group(createViewGroup(thing, nullptr));
    FakeView* a = new FakeView("a", false, true, true);
    FakeView* b = new FakeView("b", false, true, true);
    group->add("a", a);
    group->add("b", b);
    string title, text;
    EXPECT_FALSE(group->validate(title, text));
    Reference<CountingListener> waiter(new CountingListener);
    EXPECT_TRUE(group->waitForResolve(waiter));
    // With two repairs out, the waiter fires only once the last one ends.
    a->finishRepair();
    EXPECT_EQ(0, waiter->count);
    b->finishRepair();
    EXPECT_EQ(1, waiter->count);

    // A second round while a repair of the first is still out: the late
    // completion of the old round counts for nothing.
    EXPECT_FALSE(group->validate(title, text));
    // Keeps a's listener from round two before round three replaces it. b's listener from round
    // two is simply dropped. Firing the kept one below must not count toward round three's two
    // repairs.
    Reference<EventListener> stale(a->pending);
    EXPECT_FALSE(group->validate(title, text));
    Reference<CountingListener> second(new CountingListener);
    EXPECT_TRUE(group->waitForResolve(second));
    Reference<IBase> event(createEvent());
    stale->onEvent(event);
    a->finishRepair();
    EXPECT_EQ(0, second->count);
    b->finishRepair();
    EXPECT_EQ(1, second->count);
}

TEST_F(ViewGroupTest, CancelDropsTheWaiterAndCancelsEveryView) {
    Reference<ViewGroup> group(createViewGroup(thing, nullptr));
    FakeView* a = new FakeView("a", false, true, true);
    group->add("a", a);
    group->add("b", new FakeView("b"));
    // With no repair out, cancelling asks no view anything.
    group->cancelResolve();
    EXPECT_TRUE(g_log.empty()) << "nothing runs: nothing to cancel";

    string title, text;
    // The result is not needed here: a is invalid and starts a repair, and b is valid.
    group->validate(title, text);
    Reference<EventListener> late(a->pending);
    Reference<CountingListener> waiter(new CountingListener);
    EXPECT_TRUE(group->waitForResolve(waiter));
    g_log.clear();
    // Every view is asked to cancel, b too, even though it started no repair.
    group->cancelResolve();
    EXPECT_EQ((std::vector<std::string>{"a.cancel", "b.cancel"}), g_log);
    EXPECT_FALSE(group->waitForResolve(waiter));
    Reference<IBase> event(createEvent());
    // A completion from the cancelled round must not reach the waiter.
    late->onEvent(event);
    EXPECT_EQ(0, waiter->count);
}

TEST_F(ViewGroupTest, FindSkipsNullNames) {
    Reference<ViewGroup> group(createViewGroup(thing, nullptr));
    FakeView* unnamed = new FakeView("x");
    FakeView* named = new FakeView("x");
    group->add(nullptr, unnamed);
    group->add("x", named);
    std::string other = "x";
    // The view added with a null name is passed over although its own name is "x", so the named
    // one is found.
    EXPECT_EQ(named, group->find(other.c_str())) << "compared by bytes, not pointer";
    EXPECT_EQ(nullptr, group->find("y"));
    EXPECT_EQ(thing.get(), group->object());
}

TEST_F(ViewGroupTest, UpdateReloadsOnlyUnchangedViewsAndFollowsTheOwner) {
    Reference<FakeOwner> owner(new FakeOwner);
    {
        Reference<ViewGroup> group(createViewGroup(thing, owner));
        // The group registers its listener with the owner for its own object as soon as it is
        // created.
        EXPECT_EQ(thing.get(), owner->registered);
        FakeView* edited = new FakeView("edited");
        edited->changed = true;
        group->add("edited", edited);
        group->add("plain", new FakeView("plain"));
        // One changed view is enough to make the group count as changed.
        EXPECT_TRUE(group->isChanged());

        owner->fire(CONTAINER_REMOVED);
        EXPECT_TRUE(g_log.empty()) << "a removal updates nothing";
        for (unsigned int kind : {CONTAINER_CHANGED, CONTAINER_ALL_CHANGED}) {
            g_log.clear();
            owner->fire(kind);
            // On a change event, only views that are not changed reload, so the user's pending
            // edit is kept.
            EXPECT_EQ((std::vector<std::string>{"plain.reload"}), g_log) << kind;
        }
        g_log.clear();
        group->save();
        // save cleared the changed flags, so update reloads every view in the order they were
        // added.
        group->update();
        EXPECT_EQ((std::vector<std::string>{"plain.save", "edited.save", "edited.reload",
                                            "plain.reload"}),
                  g_log)
            << "after a save the next update reloads";
    }
    // The owner's listener is cleared only when removeListener is called with the same object and
    // listener.
    EXPECT_EQ(nullptr, owner->listener.get()) << "the group unregisters at its end";
}

} // namespace
