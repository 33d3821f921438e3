// The form fields that follow their conditions on the object's record (see
// record_conditions.h). A source view without a widget joins the object's
// view group, which reloads and updates it on every change of the object;
// it then tells its listeners, the form's condition groups, whose terms
// judge the record through the slot's conditions.
#include "gen/record_conditions.h"

#include "data/predicate.h"
#include "views/view.h"
#include "gen/slot.h"
#include "gen/slot_condition.h"
#include "gen/views.h"
#include "objwin/condition_group.h"
#include "objwin/object_pane.h"
#include "widgets/listener_list.h"

namespace {

// Holds while no condition around the slot hides it.
class ShownTest : public Predicate {
public:
    explicit ShownTest(Slot* slot) : m_slot(slot) {}
    bool test(void const* record) override {
        return record && !slotHidden(m_slot, const_cast<void*>(record));
    }

private:
    Slot* m_slot;
};

// Holds while the slot's own condition leaves it writable.
class WritableTest : public Predicate {
public:
    explicit WritableTest(SlotCondition* condition) : m_condition(condition) {}
    bool test(void const* record) override {
        return record && !m_condition->makesReadOnly(const_cast<void*>(record));
    }

private:
    SlotCondition* m_condition;
};

// The record as a watched value; it owns the tests the groups make of it,
// which the groups' terms hold it for.
class RecordSource : public IView {
public:
    explicit RecordSource(void* record) : m_record(record) {}
    ~RecordSource() override {
        for (Predicate* test : m_tests)
            delete test;
    }

    Predicate* keep(Predicate* test) {
        m_tests.push_back(test);
        return test;
    }

    void* value() override { return m_record; }
    void addValueListener(EventListener* listener) override { m_listeners.add(listener); }
    void removeValueListener(EventListener* listener) override { m_listeners.remove(listener); }
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override { m_listeners.fireEvent(); }
    void update() override { m_listeners.fireEvent(); }
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    void* m_record;
    vector<Predicate*> m_tests;
    ListenerList m_listeners;
};

// The source takes the test over whether or not the pane makes a group.
void govern(IObjectPane* pane, bool hide, RecordSource* source, Predicate* test, IView* view) {
    source->keep(test);
    ConditionGroup* group = pane->createCondition(hide);
    if (!group)
        return;
    group->addTerm(source, test);
    group->addView(view);
}

} // namespace

void followRecordConditions(IObjectPane* pane, void* record, Views& views) {
    vector<Views::Follower> followers;
    views.takeFollowers(followers);
    Reference<RecordSource> source;
    for (Views::Follower const& follower : followers) {
        IView* view = views.at(follower.slot->index());
        if (!view)
            continue;
        if (!source) {
            source = new RecordSource(record);
            pane->registerView(nullptr, source.get());
        }
        if (mayBeHidden(follower.slot))
            govern(pane, true, source, new ShownTest(follower.slot), view);
        SlotCondition* condition = follower.slot->condition();
        if (!follower.readOnly && condition && condition->hasMakeRo())
            govern(pane, false, source, new WritableTest(condition), view);
    }
}
